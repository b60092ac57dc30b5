#include "platform/BusProbe.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>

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

BusProbe::BusProbe(const QByteArray& socketName, QObject* parent)
    : QObject(parent)
{
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    const bool fits = !socketName.isEmpty()
        && static_cast<std::size_t>(socketName.size()) < sizeof where.sun_path;
    if (fits)
        std::memcpy(
            where.sun_path, socketName.constData(), static_cast<std::size_t>(socketName.size()));
    const auto length = static_cast<socklen_t>(
        offsetof(sockaddr_un, sun_path) + static_cast<std::size_t>(socketName.size()));

    // The greeting begins with a NUL byte and an authentication request; any bus answers it.
    const QByteArray request
        = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(getuid()).toHex() + "\r\n";
    fd_ = fits ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    const bool sent = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&where), length) == 0
        && ::send(fd_, request.constData(), static_cast<std::size_t>(request.size()), MSG_NOSIGNAL)
            == request.size();
    if (!sent) {
        QTimer::singleShot(0, this, &BusProbe::refused);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &BusProbe::readable);
}

BusProbe::~BusProbe()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void BusProbe::readable()
{
    notifier_->setEnabled(false);
    std::array<char, 64> reply {};
    const ssize_t got = ::recv(fd_, reply.data(), reply.size(), 0);
    ::close(fd_);
    fd_ = -1;
    if (got > 0)
        emit answered();
    else
        emit refused();
}
