#include "platform/BusProbe.h"

#include "platform/LocalSocket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

namespace {

// --- the bus's side of the conversation -------------------------------------------------------

void appendLittleEndian(QByteArray& data, quint32 value)
{
    for (int i = 0; i < 4; ++i, value >>= 8U)
        data.append(static_cast<char>(value & 0xFFU));
}

void padTo(QByteArray& data, qsizetype alignment)
{
    while (data.size() % alignment != 0)
        data.append('\0');
}

// A method call of Hello, with no body, marshalled by hand: its header holds only the path,
// destination, interface and member, each a string-like value in a variant.
QByteArray helloCall()
{
    QByteArray fields;
    const auto field = [&fields](char code, char type, const QByteArray& value) {
        padTo(fields, 8); // the fields start at offset 16, itself a multiple of 8
        fields.append(code).append('\1').append(type).append('\0');
        appendLittleEndian(fields, static_cast<quint32>(value.size()));
        fields.append(value).append('\0');
    };
    const QByteArray bus("org.freedesktop.DBus");
    field(1, 'o', "/org/freedesktop/DBus");
    field(6, 's', bus);
    field(2, 's', bus);
    field(3, 's', "Hello");
    QByteArray message("l\1\0\1", 4); // little-endian method call, version 1
    appendLittleEndian(message, 0); // body length
    appendLittleEndian(message, 1); // serial
    appendLittleEndian(message, static_cast<quint32>(fields.size()));
    message.append(fields);
    padTo(message, 8);
    return message;
}

// The greeting, sent at once with the call to Hello: a NUL byte, the authentication, BEGIN.
QByteArray request()
{
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(getuid()).toHex()
        + "\r\nBEGIN\r\n" + helloCall();
}

using LocalSocket::Reply;

// "OK <guid>" and then a method return (message type 2) is the reply to Hello.
Reply readReply(const QByteArray& reply)
{
    if (!reply.startsWith("OK "))
        return reply.size() < 3 ? Reply::incomplete : Reply::refused;
    const qsizetype end = reply.indexOf("\r\n");
    if (end < 0 || reply.size() < end + 4)
        return Reply::incomplete;
    return reply[end + 3] == '\2' ? Reply::answered : Reply::refused;
}

} // namespace

QByteArray BusProbe::socketOf(const QByteArray& address)
{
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

bool BusProbe::answersWithin(const QByteArray& socketName, std::chrono::milliseconds limit)
{
    return LocalSocket::askWithin(socketName, request(), limit, readReply);
}

BusProbe::BusProbe(const QByteArray& socketName, std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent)
    , fd_(LocalSocket::connectAndSend(socketName, request()))
{
    if (fd_ < 0) {
        QTimer::singleShot(0, this, &BusProbe::refused);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &BusProbe::readable);
    limit_ = new QTimer(this);
    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, [this] { finish(false); });
    limit_->start(limit);
}

BusProbe::~BusProbe()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void BusProbe::readable()
{
    const Reply state = LocalSocket::receive(fd_, reply_) ? readReply(reply_) : Reply::refused;
    if (state != Reply::incomplete)
        finish(state == Reply::answered);
}

void BusProbe::finish(bool answeredHello)
{
    notifier_->setEnabled(false);
    limit_->stop();
    ::close(fd_);
    fd_ = -1;
    if (answeredHello)
        emit answered();
    else
        emit refused();
}
