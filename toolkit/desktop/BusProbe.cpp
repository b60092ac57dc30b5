/*
 * The raw D-Bus handshake used by the probes: one request carrying the NUL byte, EXTERNAL
 * authentication, BEGIN and Hello with serial 1, optionally followed by one more call with serial
 * 2, all sent through LocalSocket::askWithin. ReplyReader is the callback that askWithin feeds
 * with the bytes received so far. It first strips the "OK" line, then takes messages until the
 * awaited reply arrives. Its state persists between callbacks and is read after askWithin returns.
 */
#include "desktop/BusProbe.h"

#include <unistd.h>

using BusMessage::Message;
using BusMessage::Taken;
using BusMessage::Type;
using LocalSocket::Reply;

QByteArray BusProbe::socketOf(const QByteArray& address)
{
    // Only the first address of a ';'-separated list is tried.
    const QByteArray first = address.split(';').first();
    if (!first.startsWith("unix:"))
        return {};
    for (const QByteArray& pair : first.mid(5).split(',')) {
        if (pair.startsWith("path="))
            return pair.mid(5);
        if (pair.startsWith("abstract="))
            return '\0' + pair.mid(9);
    }
    return {};
}

QByteArray BusProbe::greetingAndHello()
{
    const QByteArray bus("org.freedesktop.DBus");
    // EXTERNAL takes the uid's decimal digits hex-encoded: uid 1000 becomes "31303030".
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(getuid()).toHex()
        + "\r\nBEGIN\r\n" + BusMessage::methodCall(1, bus, "/org/freedesktop/DBus", bus, "Hello");
}

Reply BusProbe::takeGreetingReply(QByteArray& arrived)
{
    // A partial "O" or "OK" waits for more; anything else, such as a rejection, refuses.
    if (!arrived.startsWith("OK "))
        return arrived.size() < 3 && QByteArray("OK ").startsWith(arrived) ? Reply::incomplete
                                                                           : Reply::refused;
    const qsizetype end = arrived.indexOf("\r\n");
    if (end < 0)
        return arrived.size() > 4096 ? Reply::refused : Reply::incomplete;
    arrived.remove(0, end + 2);
    return Reply::answered;
}

namespace {

// Reads the greeting's reply, then messages until the reply to the call with serial `awaited`.
class ReplyReader {
public:
    explicit ReplyReader(quint32 awaited)
        : awaited_(awaited)
    {
    }

    Reply operator()(QByteArray& arrived)
    {
        if (!greeted_) {
            const Reply greeting = BusProbe::takeGreetingReply(arrived);
            if (greeting != Reply::answered)
                return greeting;
            greeted_ = true;
        }
        for (;;) {
            Message message;
            const Taken taken = BusMessage::take(arrived, message);
            if (taken != Taken::message)
                return taken == Taken::broken ? Reply::refused : Reply::incomplete;
            const bool reply = message.type == Type::methodReturn || message.type == Type::error;
            // An error in reply to Hello refuses even while awaiting serial 2. Hello's return,
            // signals and other replies are skipped.
            if (reply && message.replySerial == 1 && message.type == Type::error)
                return Reply::refused; // Hello refused
            if (reply && message.replySerial == awaited_) {
                reply_ = std::move(message);
                return Reply::answered;
            }
        }
    }

    std::optional<Message> reply_;

private:
    quint32 awaited_;
    bool greeted_ = false;
};

} // namespace

bool BusProbe::answersWithin(const QByteArray& socketName, std::chrono::milliseconds limit)
{
    ReplyReader reader(1);
    // std::ref keeps askWithin's std::function from copying the reader, so its state carries
    // across callbacks.
    return LocalSocket::askWithin(socketName, greetingAndHello(), limit, std::ref(reader));
}

std::optional<Message> BusProbe::replyWithin(
    const QByteArray& socketName, const QByteArray& call, std::chrono::milliseconds limit)
{
    ReplyReader reader(2);
    if (!LocalSocket::askWithin(socketName, greetingAndHello() + call, limit, std::ref(reader)))
        return std::nullopt;
    // The reply may be an error message; callers must check its type.
    return reader.reply_;
}
