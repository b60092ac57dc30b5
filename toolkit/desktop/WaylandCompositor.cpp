#include "desktop/WaylandCompositor.h"

#include "desktop/LocalSocket.h"

#include <QtEndian>

namespace {

// The protocol is spoken here rather than through libwayland-client. Linked, the library and
// libffi would load at every start under X11 too, where nobody asks. Its reader would also
// answer otherwise: it takes a size that is not a multiple of 4, waits out the limit for the
// rest of a message larger than the protocol allows where this refuses at once, and reads a
// flood of any length. Through dlopen, every request and listener would go through pointers
// looked up by name (the protocol header's own calls link the library), no shorter than the
// framing below.

// The wire format: each message is the object's id, then its size in bytes (header included)
// in the upper 16 bits and the opcode in the lower, then the arguments, in 32-bit words of
// the host's byte order.
constexpr quint32 displayId = 1, registryId = 2, callbackId = 3;
constexpr quint32 syncRequest = 0, getRegistryRequest = 1;
constexpr quint32 globalEvent = 0, doneEvent = 0;
constexpr qsizetype headerSize = 8, largestMessage = 4096;

void appendWord(QByteArray& data, quint32 value)
{
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
}

quint32 wordAt(const QByteArray& data, qsizetype at)
{
    return qFromUnaligned<quint32>(data.constData() + at);
}

// wl_display.get_registry, then wl_display.sync: the callback is done once every global has
// been listed.
QByteArray request()
{
    QByteArray data;
    for (const auto& [opcode, newId] :
        {std::pair {getRegistryRequest, registryId}, std::pair {syncRequest, callbackId}}) {
        appendWord(data, displayId);
        appendWord(data, (12U << 16U) | opcode);
        appendWord(data, newId);
    }
    return data;
}

// The interface a wl_registry.global message names: its name, a string (length with the
// NUL, then the bytes), its version.
QByteArray globalInterface(const QByteArray& message)
{
    if (message.size() < headerSize + 8)
        return {};
    const quint32 length = wordAt(message, headerSize + 4);
    if (length == 0 || length > static_cast<quint32>(message.size() - headerSize - 8))
        return {};
    return message.mid(headerSize + 8, length - 1);
}

using LocalSocket::Reply;

// Reads the whole messages at the front of `reply`, notes whether the decoration manager was
// among the globals, and drops them.
Reply readMessages(QByteArray& reply, bool& decorationManagerListed)
{
    qsizetype at = 0;
    Reply state = Reply::incomplete;
    while (state == Reply::incomplete && reply.size() - at >= headerSize) {
        const quint32 object = wordAt(reply, at);
        const quint32 opcode = wordAt(reply, at + 4) & 0xFFFFU;
        const qsizetype size = wordAt(reply, at + 4) >> 16U;
        if (size < headerSize || size > largestMessage || size % 4 != 0) {
            state = Reply::refused;
            break;
        }
        if (reply.size() - at < size)
            break;
        const QByteArray message = reply.mid(at, size);
        if (object == registryId && opcode == globalEvent
            && globalInterface(message) == "zxdg_decoration_manager_v1")
            decorationManagerListed = true;
        if (object == callbackId && opcode == doneEvent)
            state = Reply::answered;
        at += size;
    }
    reply.remove(0, at);
    return state;
}

} // namespace

QByteArray WaylandCompositor::socketOfThisSession()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {};
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    if (name.startsWith('/'))
        return name;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QByteArray() : runtime + '/' + name;
}

bool WaylandCompositor::drawsWindowFrames(const QByteArray& socket, std::chrono::milliseconds limit)
{
    bool listed = false;
    const bool whole = LocalSocket::askWithin(socket, request(), limit,
        [&listed](QByteArray& arrived) { return readMessages(arrived, listed); });
    return whole && listed;
}
