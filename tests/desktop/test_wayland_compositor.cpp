// Whether the compositor draws window frames, asked of stand-in compositors that list various
// globals, answer in pieces, break the wire format, flood the probe or keep silent.
#include "desktop/WaylandCompositor.h"

#include "StandInPeer.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>

#include <array>

namespace {

// Appends the value's bytes in host order, which is the byte order of the Wayland wire format.
void appendWord(QByteArray& data, quint32 value)
{
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Builds one wire message: the object id, then a word with the total size in its upper 16 bits and
// the opcode in its lower 16, then the arguments; the size counts the 8-byte header, so done()'s
// 4-byte serial gives a size of 12.
QByteArray message(quint32 object, quint32 opcode, const QByteArray& arguments)
{
    QByteArray data;
    appendWord(data, object);
    appendWord(data, (static_cast<quint32>(8 + arguments.size()) << 16U) | opcode);
    return data + arguments;
}

// wl_registry.global on the registry the probe asks for (id 2).
QByteArray global(quint32 name, const QByteArray& interface)
{
    // The arguments are the global's name, the string's length counting its terminating NUL, the
    // string padded with zeros to a multiple of 4, and version 1; for "zxdg_decoration_manager_v1"
    // that is length 27, padding to 28, 40 bytes of arguments and a 48-byte message.
    QByteArray arguments;
    appendWord(arguments, name);
    appendWord(arguments, static_cast<quint32>(interface.size() + 1));
    arguments += interface + '\0';
    while (arguments.size() % 4 != 0)
        arguments += '\0';
    appendWord(arguments, 1);
    return message(2, 0, arguments);
}

// wl_callback.done on the probe's sync (id 3).
QByteArray done()
{
    QByteArray serial;
    appendWord(serial, 7);
    return message(3, 0, serial);
}

// Three globals the probe must not take for the decoration manager, named 1 to 3; the decoration
// manager gets name 4.
const QByteArray usual
    = global(1, "wl_compositor") + global(2, "wl_shm") + global(3, "xdg_wm_base");
const QByteArray decorations = global(4, "zxdg_decoration_manager_v1");

// Reads the probe's 24-byte request into `request`, then sends the reply in pieces of `piece`
// bytes (all at once if 0).
void answerInPieces(int peer, const QByteArray& reply, int piece, QByteArray& request)
{
    // Each recv is capped at what is still missing of the 24 bytes, so no byte beyond the probe's
    // two requests is consumed; the loop also ends when recv reports end of stream or an error.
    std::array<char, 24> chunk {};
    for (ssize_t got = 0; request.size() < 24
         && (got
                = ::recv(peer, chunk.data(), chunk.size() - static_cast<size_t>(request.size()), 0))
             > 0;)
        request.append(chunk.data(), got);
    // With piece 0 the step is the whole reply; for an empty reply the step is 0, but the loop
    // condition fails at once, so nothing is sent and the peer stays silent.
    const qsizetype step = piece > 0 ? piece : reply.size();
    // MSG_NOSIGNAL makes a send to a probe that has already closed fail with an error instead of
    // raising SIGPIPE and ending the test process.
    for (qsizetype at = 0; at < reply.size(); at += step)
        ::send(peer, reply.constData() + at, static_cast<size_t>(qMin(step, reply.size() - at)),
            MSG_NOSIGNAL);
}

} // namespace

class WaylandCompositorTest : public QObject {
    Q_OBJECT
private slots:
    void listedGlobalsTellWhoDrawsTheFrame_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("drawsFrames");
        QTest::newRow("decoration manager listed") << usual + decorations + done() << 0 << true;
        // The manager comes first and one byte goes per send, so the order of globals must not
        // matter and messages split across reads must be joined.
        QTest::newRow("listed a byte at a time") << decorations + usual + done() << 1 << true;
        QTest::newRow("no decoration manager") << usual + done() << 0 << false;
        // The manager is listed but no done follows, so the probe must end by its time limit and
        // answer false.
        QTest::newRow("listing never completed") << usual + decorations << 0 << false;
        QTest::newRow("silent") << QByteArray() << 0 << false;
        // A malformed header precedes a valid decoration global and done; the expected false means
        // the probe abandons the whole reply instead of skipping the bad message.
        QTest::newRow("a message shorter than its header")
            << QByteArray::fromHex("0200000000000400") + decorations + done() << 0 << false;
        QTest::newRow("a message larger than the protocol allows")
            << QByteArray::fromHex("0200000000001010") + decorations + done() << 0 << false;
        QByteArray overlong = global(4, "zxdg_decoration_manager_v1");
        // Bytes 12 to 15 hold the length, after the 8-byte header and the 4-byte name; changing
        // its first byte makes it claim more than the message holds.
        overlong[12] = '\x7f'; // the string's length, beyond its message
        QTest::newRow("a string longer than its message") << overlong + done() << 0 << false;
        // The decoration global's arguments, taken after its 8-byte header, but addressed to
        // object 5 instead of the registry, so they must not count.
        QTest::newRow("another object's global")
            << message(5, 0, decorations.mid(8)) + done() << 0 << false;
        // The decoration manager's global with two bytes more, its size counting them: a size
        // the wire format cannot have, though the next message follows where it says.
        QByteArray unaligned = decorations + QByteArray(2, '\0');
        // The size goes from 48 to 50, and the next message starts right after these 50 bytes.
        unaligned[6] = static_cast<char>(unaligned[6] + 2); // the size's low byte
        QTest::newRow("a message size not a multiple of 4") << unaligned + done() << 0 << false;
        QByteArray flood;
        // The 96 bytes of usual repeat until the flood exceeds 1048576 bytes; with a valid manager
        // and done after it, the expected false means the probe stops before reading that far.
        while (flood.size() <= 1 << 20)
            flood += usual;
        QTest::newRow("over a megabyte before the listing ends")
            << flood + decorations + done() << 0 << false;
    }

    void listedGlobalsTellWhoDrawsTheFrame()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, piece);
        QFETCH(bool, drawsFrames);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("wayland-test"));
        QByteArray request;
        StandInPeer compositor(path,
            [&reply, piece, &request](int peer) { answerInPieces(peer, reply, piece, request); });
        QVERIFY(compositor.listening());
        // Complete replies get 20 s so even the byte-at-a-time row is not cut off; replies without
        // done end only by the time limit and get 300 ms.
        const bool answer = WaylandCompositor::drawsWindowFrames(
            path.toLocal8Bit(), std::chrono::milliseconds(reply.endsWith(done()) ? 20000 : 300));
        compositor.waitUntilClosed();
        // get_registry (new id 2) and sync (new id 3) on the display, object 1.
        QCOMPARE(request.toHex(),
            QByteArray("0100000001000c0002000000"
                       "0100000000000c0003000000"));
        QCOMPARE(answer, drawsFrames);
    }

    void noCompositorThereDrawsNothing()
    {
        QTemporaryDir folder;
        // Nothing listens at a path in an empty temporary folder, so the probe must answer false
        // within the second.
        QVERIFY(!WaylandCompositor::drawsWindowFrames(
            folder.filePath(QStringLiteral("none")).toLocal8Bit(), std::chrono::seconds(1)));
    }

    void socketFollowsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("handedSocket");
        QTest::addColumn<QByteArray>("socket");
        // A bare name is joined to XDG_RUNTIME_DIR, an unset WAYLAND_DISPLAY falls back to
        // wayland-0, a path starting with '/' is used as is, and a set WAYLAND_SOCKET gives an
        // empty result even with a display named.
        QTest::newRow("a name in the runtime folder")
            << QByteArray("wayland-1") << QByteArray() << QByteArray("/run/user/7/wayland-1");
        QTest::newRow("unset") << QByteArray() << QByteArray()
                               << QByteArray("/run/user/7/wayland-0");
        QTest::newRow("a path") << QByteArray("/tmp/w/compositor") << QByteArray()
                                << QByteArray("/tmp/w/compositor");
        QTest::newRow("a connection handed over")
            << QByteArray("wayland-1") << QByteArray("5") << QByteArray();
    }

    void socketFollowsTheEnvironment()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, handedSocket);
        QFETCH(QByteArray, socket);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // Fixes the runtime folder so the expected paths do not depend on the machine; the earlier
        // value is put back once the socket is found.
        qputenv("XDG_RUNTIME_DIR", "/run/user/7");
        display.isEmpty() ? qunsetenv("WAYLAND_DISPLAY") : qputenv("WAYLAND_DISPLAY", display);
        handedSocket.isEmpty() ? qunsetenv("WAYLAND_SOCKET")
                               : qputenv("WAYLAND_SOCKET", handedSocket);
        const QByteArray found = WaylandCompositor::socketOfThisSession();
        qputenv("XDG_RUNTIME_DIR", runtime);
        // WAYLAND_SOCKET is cleared after each row so a handed-over connection does not reach
        // later rows or tests.
        qunsetenv("WAYLAND_SOCKET");
        QCOMPARE(found, socket);
    }
};

QTEST_APPLESS_MAIN(WaylandCompositorTest)
#include "test_wayland_compositor.moc"
