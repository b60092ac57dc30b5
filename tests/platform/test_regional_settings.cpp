/*
 * Checks how RegionalSettings picks the decimal symbol. The symbol can come from a single locale
 * name, from a list of VAR=locale entries as the system locale service announces them, or from
 * such a list sent as a D-Bus PropertiesChanged signal. initTestCase starts a private dbus-daemon
 * and points the system bus address at it, so the last test can own org.freedesktop.locale1 there.
 * A change reaches widgets as a LocaleChange event, which LocaleListener counts.
 */
#include "platform/RegionalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace {

// Counts the LocaleChange events a widget receives.
class LocaleListener : public QWidget {
public:
    // Incremented once per LocaleChange event; tests compare it to see that each change reaches an
    // existing widget exactly once.
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LocaleChange)
            ++changes;
        // Passes every event on so the widget keeps its normal handling.
        QWidget::changeEvent(event);
    }
};

} // namespace

class TestRegionalSettings : public QObject {
    Q_OBJECT

    QProcess bus;
    // The first line the daemon prints, since --print-address=1 writes the address to standard
    // output.
    QString busAddress;

private slots:
    // A private bus stands in for the system bus, with this test playing systemd-localed.
    void initTestCase()
    {
        // An LC_ALL or LC_NUMERIC in the test's environment would win over announced locales, as
        // ownEnvironmentKeepsWinning shows, so both are cleared first.
        qunsetenv("LC_ALL");
        qunsetenv("LC_NUMERIC");
        bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
        QVERIFY2(bus.waitForStarted(), "dbus-daemon is needed (Debian package dbus)");
        QVERIFY(bus.waitForReadyRead(5000));
        busAddress = QString::fromLatin1(bus.readLine()).trimmed();
        // Set before anything connects to the system bus, so that QDBusConnection::systemBus()
        // later reaches this daemon.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toLatin1());
    }

    void cleanupTestCase()
    {
        bus.kill();
        bus.waitForFinished();
    }

    void symbolOfALocale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<char32_t>("symbol");
        QTest::newRow("spanish") << "es_ES.UTF-8" << U',';
        QTest::newRow("english") << "en_US.UTF-8" << U'.';
        QTest::newRow("german with modifier") << "de_DE@euro" << U',';
        QTest::newRow("arabic") << "ar_EG" << U'\u066B';
        QTest::newRow("C") << "C" << U'.';
        QTest::newRow("C with codeset") << "C.UTF-8" << U'.';
        QTest::newRow("POSIX") << "POSIX" << U'.';
        // A name that is no locale yields 0 rather than a symbol.
        QTest::newRow("not a locale") << "nonsense" << char32_t(0);
    }

    void symbolOfALocale()
    {
        QFETCH(QString, name);
        QFETCH(char32_t, symbol);
        QCOMPARE(RegionalSettings::decimalSymbolOf(name), symbol);
    }

    void announcedLocaleReachesEveryWidget()
    {
        QCOMPARE(RegionalSettings::decimalSymbol(), U'.');
        LocaleListener listener;

        // LC_NUMERIC outranks LANG here: en_GB alone would give '.'.
        RegionalSettings::applyAnnouncedLocale({"LANG=en_GB.UTF-8", "LC_NUMERIC=es_ES.UTF-8"});
        QCOMPARE(RegionalSettings::decimalSymbol(), U',');
        QCOMPARE(listener.changes, 1);

        // An unknown locale leaves the symbol as it was and sends no event, so the count reaches
        // only 2 after the next real change.
        RegionalSettings::applyAnnouncedLocale({"LANG=nonsense"});
        QCOMPARE(RegionalSettings::decimalSymbol(), U',');
        RegionalSettings::applyAnnouncedLocale({"LANG=en_US.UTF-8"});
        QCOMPARE(RegionalSettings::decimalSymbol(), U'.');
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
        // The variable is removed before the check, so the result shows it was read when the
        // announcement was applied.
        qunsetenv(variable.constData());
        QCOMPARE(RegionalSettings::decimalSymbol(), U'.');
    }

    void changeAnnouncedOnTheSystemBus()
    {
        QDBusConnection localed
            = QDBusConnection::connectToBus(busAddress, QStringLiteral("stand-in localed"));
        QVERIFY(localed.isConnected());
        QVERIFY(localed.registerService(QStringLiteral("org.freedesktop.locale1")));
        // Called once org.freedesktop.locale1 is owned; the system bus connection it uses must
        // then reach the private daemon.
        RegionalSettings::watchForChanges();
        QVERIFY(QDBusConnection::systemBus().isConnected());

        LocaleListener listener;
        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/locale1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        // PropertiesChanged carries the interface name, a map of changed properties and a list of
        // invalidated ones. Locale holds VAR=locale entries in the form applyAnnouncedLocale
        // takes.
        changed << QStringLiteral("org.freedesktop.locale1")
                << QVariantMap {{QStringLiteral("Locale"), QStringList {"LANG=es_ES.UTF-8"}}}
                << QStringList();
        QVERIFY(localed.send(changed));
        // The signal arrives through the event loop, so QTRY_COMPARE keeps processing events until
        // the symbol turns ',' or it times out.
        QTRY_COMPARE(RegionalSettings::decimalSymbol(), U',');
        QCOMPARE(listener.changes, 1);
    }
};

// QTEST_MAIN builds a full application, which the widget-based listener needs.
QTEST_MAIN(TestRegionalSettings)
#include "test_regional_settings.moc"
