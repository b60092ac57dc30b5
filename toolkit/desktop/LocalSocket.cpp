/*
 * Minimal client calls on a unix stream socket. connectAndSend connects without blocking and
 * writes the request in a single send. askWithin then alternates waitReadable and receive until
 * the deadline, handing the growing buffer to the caller's reader, and closes the socket on every
 * path after a connection.
 */
#include "desktop/LocalSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

int LocalSocket::connectAndSend(const QByteArray& name, const QByteArray& request)
{
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    // A name that fills sun_path is rejected, so a path name keeps a NUL after it.
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof where.sun_path)
        return -1;
    std::memcpy(where.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    // The length counts just the name's bytes, which an abstract name starting with NUL needs.
    const auto length = static_cast<socklen_t>(
        offsetof(sockaddr_un, sun_path) + static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A partial send counts as failure, and MSG_NOSIGNAL turns a closed peer into an error instead
    // of SIGPIPE.
    const bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&where), length) == 0
        && ::send(fd, request.constData(), static_cast<std::size_t>(request.size()), MSG_NOSIGNAL)
            == request.size();
    if (!sent && fd >= 0)
        ::close(fd);
    return sent ? fd : -1;
}

bool LocalSocket::receive(int fd, QByteArray& into)
{
    std::array<char, 4096> chunk {};
    const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (got > 0)
        into.append(chunk.data(), got);
    // Zero bytes means the peer closed; any error except EAGAIN, interruption included, counts as
    // closed.
    return got > 0 || (got < 0 && errno == EAGAIN);
}

bool LocalSocket::waitReadable(int fd, const QDeadlineTimer& deadline)
{
    pollfd waiting {fd, POLLIN, 0};
    // POLLHUP is reported even though only POLLIN was asked for, so a hang-up reaches receive().
    return ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime())) > 0;
}

bool LocalSocket::askWithin(const QByteArray& name, const QByteArray& request,
    std::chrono::milliseconds limit, const std::function<Reply(QByteArray& arrived)>& read)
{
    // Far beyond any reply asked for here.
    constexpr qsizetype largestReply = 1 << 20;
    const int fd = connectAndSend(name, request);
    if (fd < 0)
        return false;
    const QDeadlineTimer deadline(limit);
    QByteArray arrived;
    qsizetype received = 0;
    Reply state = Reply::incomplete;
    while (state == Reply::incomplete && !deadline.hasExpired()) {
        // A timeout or failed poll loops back to the deadline check.
        if (!waitReadable(fd, deadline))
            continue;
        const qsizetype before = arrived.size();
        const bool open = receive(fd, arrived);
        // The count covers every byte received, since `read` may drop used bytes from `arrived`.
        received += arrived.size() - before;
        state = open && received <= largestReply ? read(arrived) : Reply::refused;
    }
    ::close(fd);
    return state == Reply::answered;
}
