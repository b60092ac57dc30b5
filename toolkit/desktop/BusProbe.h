#pragma once

#include "desktop/BusMessage.h"
#include "desktop/LocalSocket.h"

#include <QByteArray>

#include <chrono>
#include <optional>

// Asks a D-Bus socket, never waiting past a limit, whether a bus answers there, as far as the
// reply to Hello, and what it replies to a call. Qt's own connect blocks until the bus has
// replied to Hello, so a socket that accepts and stays silent, or that answers only the
// greeting, would freeze the window.
namespace BusProbe {

// The unix socket of a bus address ("unix:path=..." or "unix:abstract=..."), with a leading
// NUL for an abstract one; empty for any other kind of address.
QByteArray socketOf(const QByteArray& address);

// The greeting and Hello (serial 1), sent at once: a NUL byte, the authentication, BEGIN.
QByteArray greetingAndHello();

// Takes the bus's "OK <guid>" off the front of what has arrived; refused for anything else.
LocalSocket::Reply takeGreetingReply(QByteArray& arrived);

// Whether Hello is answered within `limit`.
bool answersWithin(const QByteArray& socketName, std::chrono::milliseconds limit);

// The reply (a method return or an error) to `call`, serial 2, sent after Hello; none when
// the bus has not answered both within `limit`.
std::optional<BusMessage::Message> replyWithin(
    const QByteArray& socketName, const QByteArray& call, std::chrono::milliseconds limit);

} // namespace BusProbe
