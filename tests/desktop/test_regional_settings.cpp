#include "controls/MaskEdit.h"
#include "desktop/RegionalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Counts the LocaleChange events a widget receives.
class LocaleListener : public QWidget {
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LocaleChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

} // namespace

using namespace Qt::StringLiterals;

class TestRegionalSettings : public QObject {
    Q_OBJECT

    QProcess bus;
    QTemporaryDir folder;
    QString busAddress;

    bool startBus()
    {
        bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--address=") + busAddress, QStringLiteral("--print-address=1")});
        return bus.waitForStarted() && bus.waitForReadyRead(5000);
    }

    static QDBusMessage localeAnnounced(const QString& lang)
    {
        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/locale1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.locale1")
                << QVariantMap {{QStringLiteral("Locale"),
                       QStringList {QStringLiteral("LANG=") + lang}}}
                << QStringList();
        return changed;
    }

private slots:
    // A private bus stands in for the system bus, with this test playing systemd-localed.
    void initTestCase()
    {
        qunsetenv("LC_ALL");
        qunsetenv("LC_NUMERIC");
        busAddress = QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("system_bus"));
        QVERIFY2(startBus(), "dbus-daemon is needed (Debian package dbus)");
    }

    // Each case starts from the neutral locale.
    void cleanup() { RegionalSettings::applyAnnouncedLocale({"LANG=C"}); }

    void cleanupTestCase()
    {
        bus.kill();
        bus.waitForFinished();
    }

    void symbolOfALocale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("spanish") << "es_ES.UTF-8"
                                 << ",";
        QTest::newRow("english") << "en_US.UTF-8"
                                 << ".";
        QTest::newRow("german with modifier") << "de_DE@euro"
                                              << ",";
        QTest::newRow("arabic") << "ar_EG"
                                << "\u066B";
        QTest::newRow("C") << "C"
                           << ".";
        QTest::newRow("C with codeset") << "C.UTF-8"
                                        << ".";
        QTest::newRow("POSIX") << "POSIX"
                               << ".";
        QTest::newRow("not a locale") << "xx_YY"
                                      << ".";
    }

    void symbolOfALocale()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QCOMPARE(RegionalSettings::decimalSymbolOf(name), symbol);
    }

    void announcedLocaleReachesEveryWidget()
    {
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
        LocaleListener listener;
        const QWidget child(&listener);

        RegionalSettings::applyAnnouncedLocale({"LANG=en_GB.UTF-8", "LC_NUMERIC=es_ES.UTF-8"});
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QCOMPARE(listener.changes, 1);
        QCOMPARE(child.locale().decimalPoint(), QStringLiteral(","));

        // A name that is not a locale reads as ".", as it would at start-up.
        RegionalSettings::applyAnnouncedLocale({"LANG=xx_YY"});
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
        QCOMPARE(listener.changes, 2);
        RegionalSettings::applyAnnouncedLocale({"LANG=en_US.UTF-8"});
        QCOMPARE(listener.changes, 2);
    }

    void ownEnvironmentKeepsWinning_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::newRow("LC_ALL") << QByteArray("LC_ALL");
        QTest::newRow("LC_NUMERIC") << QByteArray("LC_NUMERIC");
    }

    void ownEnvironmentKeepsWinning()
    {
        QFETCH(QByteArray, variable);
        qputenv(variable.constData(), "en_US.UTF-8");
        RegionalSettings::applyAnnouncedLocale({"LANG=es_ES.UTF-8"});
        qunsetenv(variable.constData());
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    }

    // A bus that hangs up at once is asked again after 1, 2 and 4 seconds, and again after
    // that. Only lower bounds are checked: a busy machine makes every gap longer, never
    // shorter (Qt's coarse timers may fire 5 % early). Runs first, while the watcher's delay
    // is still at its start.
    void refusingBusIsAskedAgainLaterAndLater()
    {
        QLocalServer refusing;
        QVERIFY(refusing.listen(folder.filePath(QStringLiteral("refusing_bus"))));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> asked;
        connect(&refusing, &QLocalServer::newConnection, [&] {
            asked.append(clock.elapsed());
            refusing.nextPendingConnection()->abort();
        });
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + refusing.fullServerName().toLocal8Bit());
        RegionalSettings::watchForChanges();
        QTRY_VERIFY_WITH_TIMEOUT(asked.size() >= 4, 60000);
        for (int retry = 1; retry <= 3; ++retry) {
            const qint64 wanted = 1000LL << (retry - 1);
            QCOMPARE_GE(asked[retry] - asked[retry - 1], wanted * 95 / 100);
        }
    }

    // A socket that takes the connection and never says a word, or a bus that greets and then
    // never answers Hello, must not stop the event loop.
    void silentBusLeavesTheWindowAnswering_data()
    {
        QTest::addColumn<bool>("greets");
        QTest::newRow("never a word") << false;
        QTest::newRow("a greeting, no answer to Hello") << true;
    }

    void silentBusLeavesTheWindowAnswering()
    {
        QFETCH(bool, greets);
        QLocalServer silent;
        QVERIFY(silent.listen(folder.filePath(greets ? u"greeting_bus"_s : u"silent_bus"_s)));
        bool greeted = false;
        connect(&silent, &QLocalServer::newConnection, [&] {
            QLocalSocket* client = silent.nextPendingConnection();
            if (greets) {
                connect(client, &QLocalSocket::readyRead, [&greeted, client] {
                    if (client->readAll().contains("AUTH") && !greeted)
                        greeted = client->write("OK 0123456789abcdef0123456789abcdef\r\n") > 0;
                });
            }
        });
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + silent.fullServerName().toLocal8Bit());

        TMaskEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QElapsedTimer watching;
        watching.start();
        RegionalSettings::watchForChanges();
        QCOMPARE_LT(watching.elapsed(), 1000); // Qt's own connect would wait 25 s
        QTRY_VERIFY(greeted || !greets);
        watching.restart();
        bool answered = false;
        QTimer::singleShot(0, [&] { answered = true; });
        QTRY_VERIFY(answered);
        QCOMPARE_LT(watching.elapsed(), 1000);
        QTest::keyClick(field.windowHandle(), Qt::Key_7);
        QCOMPARE(field.displayText(), "7__");
    }

    // A bus that answers Hello on the first connection and says nothing more, there or on any
    // later one (Qt's own connection, after a probe, would wait 25 s on it): the event loop
    // keeps running all along.
    void busAnsweringOnceLeavesTheWindowAnswering()
    {
        // The reply to Hello (serial 1): a method return whose body is the name ":1.1".
        static const QByteArray helloReply("l\2\0\1\x09\0\0\0\x01\0\0\0\x0f\0\0\0"
                                           "\x05\1u\0\x01\0\0\0\x08\1g\0\1s\0\0"
                                           "\x04\0\0\0:1.1\0",
            41);
        QLocalServer once;
        QVERIFY(once.listen(folder.filePath(u"answering_once"_s)));
        int connections = 0;
        bool answered = false;
        connect(&once, &QLocalServer::newConnection, [&] {
            QLocalSocket* client = once.nextPendingConnection();
            if (++connections > 1)
                return;
            connect(client, &QLocalSocket::readyRead, [&answered, client] {
                if (client->readAll().contains("Hello") && !answered)
                    answered
                        = client->write("OK 0123456789abcdef0123456789abcdef\r\n" + helloReply) > 0;
            });
        });
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + once.fullServerName().toLocal8Bit());
        RegionalSettings::watchForChanges();
        QTRY_VERIFY(answered);
        QElapsedTimer watching;
        watching.start();
        qint64 longestGap = 0;
        for (qint64 last = 0; watching.elapsed() < 3000;) {
            QTest::qWait(50);
            longestGap = std::max(longestGap, watching.elapsed() - last);
            last = watching.elapsed();
        }
        QCOMPARE_LT(longestGap, 1000);
    }

    void changeAnnouncedOnTheSystemBus()
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toLatin1());
        QDBusConnection localed
            = QDBusConnection::connectToBus(busAddress, QStringLiteral("stand-in localed"));
        QVERIFY(localed.isConnected());
        QVERIFY(localed.registerService(QStringLiteral("org.freedesktop.locale1")));
        RegionalSettings::watchForChanges();

        // The watcher subscribes once its probe has been answered.
        LocaleListener listener;
        QTRY_VERIFY((localed.send(localeAnnounced(QStringLiteral("es_ES.UTF-8"))),
            QLocale().decimalPoint() == u','));
        QCOMPARE(listener.changes, 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in localed"));
    }

    // A bus that goes away and comes back is listened to again.
    void watcherReconnectsAfterTheBusIsLost()
    {
        bus.kill();
        bus.waitForFinished();
        QFile::remove(folder.filePath(QStringLiteral("system_bus")));
        QVERIFY(startBus());
        QDBusConnection localed
            = QDBusConnection::connectToBus(busAddress, QStringLiteral("second localed"));
        QVERIFY(localed.isConnected());
        QVERIFY(localed.registerService(QStringLiteral("org.freedesktop.locale1")));
        QTRY_VERIFY_WITH_TIMEOUT((localed.send(localeAnnounced(QStringLiteral("de_DE.UTF-8"))),
                                     QLocale().decimalPoint() == u','),
            10000);
    }
};

QTEST_MAIN(TestRegionalSettings)
#include "test_regional_settings.moc"
