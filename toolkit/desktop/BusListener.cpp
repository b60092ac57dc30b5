/*
 * Opens its own connection to a local D-Bus socket and sends the greeting, Hello and an AddMatch
 * for the rule in one write, then reads replies as a socket notifier reports them. The reply to
 * message serial 1 stops the limit timer and emits listening, and after that each signal is passed
 * on as signalled. A failed connection, a refused greeting, a broken message, an error in reply to
 * Hello, or the limit running out each close the socket and emit lost.
 */
#include "desktop/BusListener.h"

#include "desktop/BusProbe.h"
#include "desktop/LocalSocket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

using BusMessage::Message;
using BusMessage::Taken;
using BusMessage::Type;
using LocalSocket::Reply;

BusListener::BusListener(const QByteArray& socketName, const QByteArray& matchRule,
    std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent)
{
    const QByteArray bus("org.freedesktop.DBus");
    fd_ = LocalSocket::connectAndSend(socketName,
        BusProbe::greetingAndHello()
            + BusMessage::methodCall(
                2, bus, "/org/freedesktop/DBus", bus, "AddMatch", {matchRule}));
    if (fd_ < 0) {
        // Deferred to the event loop so that a caller can still connect to lost after
        // construction.
        QTimer::singleShot(0, this, &BusListener::lost);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &BusListener::readable);
    limit_ = new QTimer(this);
    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, [this] {
        close();
        emit lost();
    });
    limit_->start(limit);
}

BusListener::~BusListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void BusListener::close()
{
    notifier_->setEnabled(false);
    limit_->stop();
    ::close(fd_);
    fd_ = -1;
}

void BusListener::readable()
{
    bool whole = LocalSocket::receive(fd_, arrived_);
    if (whole && !greeted_) {
        const Reply greeting = BusProbe::takeGreetingReply(arrived_);
        // A greeting that is neither answered nor refused leaves greeted_ false and whole true, so
        // the next read tries again.
        greeted_ = greeting == Reply::answered;
        whole = greeting != Reply::refused;
    }
    while (whole && greeted_) {
        Message message;
        const Taken taken = BusMessage::take(arrived_, message);
        // Any result other than a message or broken ends this pass and waits for more bytes.
        whole = taken != Taken::broken;
        if (taken != Taken::message)
            break;
        const bool helloReply = message.replySerial == 1
            && (message.type == Type::methodReturn || message.type == Type::error);
        if (helloReply && message.type == Type::error) {
            whole = false;
        } else if (helloReply && !answered_) {
            answered_ = true;
            limit_->stop();
            emit listening();
        } else if (message.type == Type::signal && answered_) {
            emit signalled(message);
        }
    }
    if (!whole) {
        close();
        emit lost();
    }
}
