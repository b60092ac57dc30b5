#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <optional>

// D-Bus messages marshalled and read by hand, for the few exchanges the program has with a bus
// without Qt's own connection, whose every call can block the thread that makes it.
namespace BusMessage {

enum class Type : char { methodCall = 1, methodReturn = 2, error = 3, signal = 4 };

struct Message {
    Type type = Type::methodCall;
    quint32 replySerial = 0;
    QByteArray path, interface, member, destination, signature;
    // The body's values in the order of the signature: strings as QByteArray, numbers as
    // qulonglong or double, arrays as QVariantList, dictionaries as QVariantMap keyed by the
    // key's text, structures as QVariantList.
    QVariantList arguments;
};

// Whether the bus may start the service a call is for, when it is not running.
enum class AutoStart { yes, no };

// A call with the given serial and string arguments, little-endian.
QByteArray methodCall(quint32 serial, const QByteArray& destination, const QByteArray& path,
    const QByteArray& interface, const QByteArray& member, const QList<QByteArray>& arguments = {},
    AutoStart autoStart = AutoStart::yes);

enum class Taken { incomplete, message, broken };

// Takes the first whole message off the front of `arrived` into `message`; `broken` when the
// bytes cannot be a message (the connection is then of no further use).
Taken take(QByteArray& arrived, Message& message);

} // namespace BusMessage
