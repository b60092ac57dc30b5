#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <chrono>
#include <functional>

// The few calls on a unix socket that the probes of the bus and the compositor share: each
// sends its whole request at once and reads the reply without ever blocking past a deadline.
namespace LocalSocket {

enum class Reply { incomplete, answered, refused };

// A connected non-blocking socket with the whole request sent, or -1. A name starting with
// NUL is an abstract one.
int connectAndSend(const QByteArray& name, const QByteArray& request);

// Appends what has arrived; false once the peer has closed the connection or failed.
bool receive(int fd, QByteArray& into);

// Whether something arrived (or the peer hung up) before the deadline.
bool waitReadable(int fd, const QDeadlineTimer& deadline);

// Sends the request and reads until `read`, shown what has arrived (and may drop what it has
// used), tells the reply whole or refused; a peer that hangs up, stays silent past `limit` or
// sends over a megabyte without a whole reply refuses. Whether the reply was whole.
bool askWithin(const QByteArray& name, const QByteArray& request, std::chrono::milliseconds limit,
    const std::function<Reply(QByteArray& arrived)>& read);

} // namespace LocalSocket
