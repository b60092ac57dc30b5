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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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

QDBusMessage localeAnnounced(const QString& lang)
{
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/locale1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    changed << QStringLiteral("org.freedesktop.locale1")
            << QVariantMap {{QStringLiteral("Locale"),
                   QStringList {QStringLiteral("LANG=") + lang}}}
            << QStringList();
    return changed;
}

// Announces a locale on the bus, again and again until it goes out of scope: what is sent
// before the watcher has subscribed is not heard.
class Announcing {
public:
    Announcing(QDBusConnection& localed, const QString& lang)
    {
        QObject::connect(&repeat_, &QTimer::timeout,
            [&localed, message = localeAnnounced(lang)] { localed.send(message); });
        repeat_.start(100);
    }

private:
    QTimer repeat_;
};

// A bus on a thread of its own that takes one connection, says what it is told to, and then
// waits, with a generous bound, for a sign that the window's thread ran while the connection
// was open and unanswered: a watcher that waited on the bus there would keep it from running.
class StandInBus {
public:
    enum Says { nothing, greeting, helloReply };
    static constexpr std::chrono::seconds patience {10}; // for a timer of 10 ms

    StandInBus(const QString& path, Says says)
        : path_(path)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
            std::min(sizeof address.sun_path - 1, static_cast<std::size_t>(name.size())));
        listening_
            = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::listen(listener_, 4) == 0;
        thread_ = std::thread([this, says] { serve(says); });
    }

    ~StandInBus()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        QFile::remove(path_);
    }

    StandInBus(const StandInBus&) = delete;
    StandInBus& operator=(const StandInBus&) = delete;

    QString path() const { return path_; }
    bool listening() const { return listening_; }

    // Called on the window's thread, by a timer.
    void windowRan()
    {
        const std::lock_guard lock(mutex_);
        ++windowRuns_;
        changed_.notify_all();
    }

    bool settled()
    {
        const std::lock_guard lock(mutex_);
        return settled_;
    }

    bool windowRanMeanwhile()
    {
        const std::lock_guard lock(mutex_);
        return ranMeanwhile_;
    }

private:
    void serve(Says says)
    {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            const std::lock_guard lock(mutex_);
            settled_ = true;
            return;
        }
        QByteArray heard;
        const QByteArray awaited = says == helloReply ? "Hello" : "AUTH";
        std::array<char, 512> buffer {};
        for (ssize_t got = 1; says != nothing && !heard.contains(awaited) && got > 0;) {
            got = ::recv(client, buffer.data(), buffer.size(), 0);
            heard.append(buffer.data(), std::max<ssize_t>(got, 0));
        }
        if (says != nothing) {
            // The reply to Hello (serial 1): a method return whose body is the name ":1.1".
            static const QByteArray hello("l\2\0\1\x09\0\0\0\x01\0\0\0\x0f\0\0\0"
                                          "\x05\1u\0\x01\0\0\0\x08\1g\0\1s\0\0"
                                          "\x04\0\0\0:1.1\0",
                41);
            const QByteArray said = "OK 0123456789abcdef0123456789abcdef\r\n"
                + (says == helloReply ? hello : QByteArray());
            ::send(client, said.constData(), static_cast<std::size_t>(said.size()), MSG_NOSIGNAL);
        }
        std::unique_lock lock(mutex_);
        const int runsBefore = windowRuns_;
        const bool ran
            = changed_.wait_for(lock, patience, [&] { return windowRuns_ > runsBefore; });
        pollfd hangUp {client, POLLRDHUP, 0};
        const bool open = ::poll(&hangUp, 1, 0) == 0;
        ranMeanwhile_ = ran && open;
        settled_ = true;
        lock.unlock();
        ::close(client);
    }

    QString path_;
    int listener_ = -1;
    bool listening_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int windowRuns_ = 0;
    bool settled_ = false;
    bool ranMeanwhile_ = false;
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

private slots:
    // A private bus stands in for the system bus, with this test playing systemd-localed.
    void initTestCase()
    {
        qunsetenv("LC_ALL");
        qunsetenv("LC_NUMERIC");
        busAddress = QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("system_bus"));
        if (!QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QVERIFY(startBus());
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
        RegionalSettings::applyAnnouncedLocale({QStringLiteral("LC_NUMERIC=") + name});
        QCOMPARE(QLocale().decimalPoint(), symbol);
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
    // shorter (Qt's coarse timers may fire 5 % early).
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

    // A socket that takes the connection and never says a word, a bus that greets and then
    // never answers Hello, or one that answers Hello and then says nothing more, there or on
    // any later connection: the window's thread keeps running while the watcher waits, and
    // the field takes a key. Qt's own connection would wait on that thread for 25 s.
    void silentBusLeavesTheWindowAnswering_data()
    {
        QTest::addColumn<StandInBus::Says>("says");
        QTest::newRow("never a word") << StandInBus::nothing;
        QTest::newRow("a greeting, no answer to Hello") << StandInBus::greeting;
        QTest::newRow("Hello answered, then nothing") << StandInBus::helloReply;
    }

    void silentBusLeavesTheWindowAnswering()
    {
        QFETCH(StandInBus::Says, says);
        TMaskEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        StandInBus silent(folder.filePath(u"silent_bus_%1"_s.arg(static_cast<int>(says))), says);
        QVERIFY(silent.listening());
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, [&silent] { silent.windowRan(); });
        ticking.start(10);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(silent.path()));
        RegionalSettings::watchForChanges();
        QTRY_VERIFY_WITH_TIMEOUT(silent.settled(), 30000);
        QVERIFY2(silent.windowRanMeanwhile(), "the window's thread stood still on the bus");
        QTest::keyClick(field.windowHandle(), Qt::Key_7);
        QCOMPARE(field.displayText(), "7__");
    }

    void changeAnnouncedOnTheSystemBus()
    {
        if (bus.state() != QProcess::Running)
            QSKIP("dbus-daemon not found (Debian package dbus)");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toLatin1());
        QDBusConnection localed
            = QDBusConnection::connectToBus(busAddress, QStringLiteral("stand-in localed"));
        QVERIFY(localed.isConnected());
        QVERIFY(localed.registerService(QStringLiteral("org.freedesktop.locale1")));
        RegionalSettings::watchForChanges();

        // The watcher subscribes once its probe has been answered; what is sent before that
        // is not heard, so the change is announced until it is.
        LocaleListener listener;
        const Announcing announcing(localed, QStringLiteral("es_ES.UTF-8"));
        QTRY_VERIFY(QLocale().decimalPoint() == u',');
        QCOMPARE(listener.changes, 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in localed"));
    }

    // A bus that goes away and comes back is listened to again.
    void watcherReconnectsAfterTheBusIsLost()
    {
        if (bus.state() != QProcess::Running)
            QSKIP("dbus-daemon not found (Debian package dbus)");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toLatin1());
        {
            QDBusConnection localed
                = QDBusConnection::connectToBus(busAddress, QStringLiteral("first localed"));
            QVERIFY(localed.registerService(QStringLiteral("org.freedesktop.locale1")));
            RegionalSettings::watchForChanges();
            const Announcing announcing(localed, QStringLiteral("es_ES.UTF-8"));
            QTRY_VERIFY(QLocale().decimalPoint() == u',');
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("first localed"));
        RegionalSettings::applyAnnouncedLocale({"LANG=C"});
        bus.kill();
        bus.waitForFinished();
        QFile::remove(folder.filePath(QStringLiteral("system_bus")));
        QVERIFY(startBus());
        QDBusConnection localed
            = QDBusConnection::connectToBus(busAddress, QStringLiteral("second localed"));
        QVERIFY(localed.isConnected());
        QVERIFY(localed.registerService(QStringLiteral("org.freedesktop.locale1")));
        const Announcing announcing(localed, QStringLiteral("de_DE.UTF-8"));
        QTRY_VERIFY_WITH_TIMEOUT(QLocale().decimalPoint() == u',', 10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("second localed"));
    }
};

QTEST_MAIN(TestRegionalSettings)
#include "test_regional_settings.moc"
