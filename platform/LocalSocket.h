#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

// The few calls on a unix socket that the probes of the bus and the compositor share: each
// sends its whole request at once and reads the reply without ever blocking past a deadline.
namespace LocalSocket {

// A connected non-blocking socket with the whole request sent, or -1. A name starting with
// NUL is an abstract one.
int connectAndSend(const QByteArray& name, const QByteArray& request);

// Appends what has arrived; false once the peer has closed the connection or failed.
bool receive(int fd, QByteArray& into);

// Whether something arrived (or the peer hung up) before the deadline.
bool waitReadable(int fd, const QDeadlineTimer& deadline);

} // namespace LocalSocket
