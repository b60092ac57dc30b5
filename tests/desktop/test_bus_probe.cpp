// Whether a bus answers Hello, asked of stand-in buses that answer, greet without end or flood
// the probe before answering.
#include "desktop/BusMessage.h"
#include "desktop/BusProbe.h"

#include "StandInPeer.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>

namespace {

const QByteArray greeting("OK 0123456789abcdef0123456789abcdef\r\n");

// The reply to Hello (serial 1): a method return whose body is the name ":1.1".
const QByteArray helloReply("l\2\0\1\x09\0\0\0\x01\0\0\0\x0f\0\0\0"
                            "\x05\1u\0\x01\0\0\0\x08\1g\0\1s\0\0"
                            "\x04\0\0\0:1.1\0",
    41);

// Sends the whole reply at once.
void sendAll(int peer, const QByteArray& reply)
{
    ::send(peer, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
}

} // namespace

class BusProbeTest : public QObject {
    Q_OBJECT
private slots:
    void helloAnsweredInTime_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("answers");
        QTest::newRow("greeting and Hello answered") << greeting + helloReply << true;
        QTest::newRow("a greeting line over 4 KiB long")
            << "OK " + QByteArray(10000, 'a') + "\r\n" + helloReply << false;
        // Calls from the bus, none of them the reply, before the reply.
        QByteArray flood = greeting;
        for (quint32 serial = 1; flood.size() <= 1 << 20; ++serial)
            flood += BusMessage::methodCall(serial, "org.example.Peer", "/", "org.example.Peer",
                "Ping", {QByteArray(200, 'x')});
        QTest::newRow("over a megabyte before the reply") << flood + helloReply << false;
    }

    void helloAnsweredInTime()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, answers);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bus"));
        const StandInPeer bus(path, [&reply](int peer) { sendAll(peer, reply); });
        QVERIFY(bus.listening());
        QCOMPARE(BusProbe::answersWithin(path.toLocal8Bit(), std::chrono::seconds(20)), answers);
    }
};

QTEST_APPLESS_MAIN(BusProbeTest)
#include "test_bus_probe.moc"
