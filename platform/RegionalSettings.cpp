/*
 * Keeps the number locale in step with the system locale that localed announces on the system bus.
 * A single LocaleWatcher per application first probes the bus socket without blocking. Once the
 * bus answers, it opens a named Qt D-Bus connection and listens for PropertiesChanged and
 * Disconnected. Any failure or disconnect schedules a new start() with a growing delay. Announced
 * assignments reach applyAnnouncedLocale, which changes the default QLocale and sends a
 * LocaleChange event to the application only when the decimal symbol differs.
 */
#include "platform/RegionalSettings.h"

#include "platform/BusProbe.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// Returns what follows "KEY=" in the first matching entry. A missing key and an empty "KEY=" both
// give an empty string.
QString assigned(const QStringList& assignments, QLatin1StringView key)
{
    const QString prefix = key + u'=';
    for (const QString& assignment : assignments) {
        if (assignment.startsWith(prefix))
            return assignment.sliced(prefix.size());
    }
    return {};
}

// A named connection, so it can be dropped by name and a later connectToBus makes a fresh one
// instead of reusing a dead one.
constexpr auto connectionName = "trivanel-locale-watcher";

// Follows localed's PropertiesChanged(interface, changed, invalidated). The bus is asked
// first, without waiting, whether it answers at all; while it does not, or once the connection
// is lost, it is asked again after 1, 2, 4 ... seconds, at most a minute apart.
class LocaleWatcher : public QObject {
    Q_OBJECT
public:
    explicit LocaleWatcher(QObject* parent)
        : QObject(parent)
    {
        retry_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this, &LocaleWatcher::start);
    }

    void start()
    {
        // A start from watchForChanges or from the timer replaces any pending retry and any probe
        // still running.
        retry_.stop();
        // probe_ is a QPointer, so a probe already deleted through deleteLater reads as null here.
        delete probe_;
        const QByteArray address = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS")
            ? qgetenv("DBUS_SYSTEM_BUS_ADDRESS")
            : QByteArray("unix:path=/var/run/dbus/system_bus_socket");
        const QByteArray socket = BusProbe::socketOf(address);
        if (socket.isEmpty()) {
            subscribe(); // an address the probe cannot ask: leave it to Qt
            return;
        }
        // The probe is asked only this once; a refusal leads to retryLater, which calls start()
        // again.
        probe_ = new BusProbe(socket, probeLimit, this);
        connect(probe_, &BusProbe::answered, this, [this] {
            // deleteLater, because the signal is emitted from inside the probe's own finish().
            probe_->deleteLater();
            subscribe();
        });
        connect(probe_, &BusProbe::refused, this, [this] {
            probe_->deleteLater();
            retryLater();
        });
    }

public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface != u"org.freedesktop.locale1")
            return;
        // Other changed properties are ignored; only Locale, a list of KEY=value strings, is read.
        const auto locale = changed.find(QStringLiteral("Locale"));
        if (locale != changed.end())
            RegionalSettings::applyAnnouncedLocale(locale->toStringList());
    }

    void disconnected()
    {
        // The dead connection is dropped by name, so the next subscribe connects anew.
        QDBusConnection::disconnectFromBus(QString::fromLatin1(connectionName));
        retryLater();
    }

private:
    static constexpr std::chrono::seconds probeLimit {5};
    static constexpr std::chrono::seconds firstDelay {1};
    static constexpr std::chrono::seconds longestDelay {60};

    void retryLater()
    {
        // The delay in use comes before the doubling: retries wait 1, 2, 4, 8, 16, 32, then 60, 60
        // ... seconds.
        retry_.start(delay_);
        delay_ = std::min(2 * delay_, longestDelay);
    }

    void subscribe()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(
            QDBusConnection::SystemBus, QString::fromLatin1(connectionName));
        if (!bus.isConnected()) {
            QDBusConnection::disconnectFromBus(QString::fromLatin1(connectionName));
            retryLater();
            return;
        }
        // A working connection resets the backoff, so a later disconnect starts again at one
        // second.
        delay_ = firstDelay;
        bus.connect(QStringLiteral("org.freedesktop.locale1"),
            QStringLiteral("/org/freedesktop/locale1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
            this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        // An empty service, so the Disconnected signal that Qt raises locally on the bus path
        // matches.
        bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
            QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
            SLOT(disconnected()));
    }

    QPointer<BusProbe> probe_;
    QTimer retry_;
    std::chrono::seconds delay_ = firstDelay;
};

} // namespace

// Qt reads a name it does not know as the C locale, whose symbol is ".", as at start-up.
QString RegionalSettings::decimalSymbolOf(const QString& localeName)
{
    return QLocale(localeName).decimalPoint();
}

void RegionalSettings::applyAnnouncedLocale(const QStringList& assignments)
{
    // A locale the user set in the environment wins over any announcement.
    if (!qEnvironmentVariableIsEmpty("LC_ALL") || !qEnvironmentVariableIsEmpty("LC_NUMERIC"))
        return;
    // LC_NUMERIC is used before LANG; with neither present, the C locale is used.
    QString name = assigned(assignments, QLatin1StringView("LC_NUMERIC"));
    if (name.isEmpty())
        name = assigned(assignments, QLatin1StringView("LANG"));
    const QLocale announced = name.isEmpty() ? QLocale::c() : QLocale(name);
    // An announcement that leaves the decimal symbol as it is sends no event.
    if (announced.decimalPoint() == QLocale().decimalPoint())
        return;
    QLocale::setDefault(announced);
    QEvent change(QEvent::LocaleChange);
    // The event is delivered synchronously, after the new default is in place, so handlers that
    // read QLocale() already see it.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

// One watcher per application object, which owns it.
void RegionalSettings::watchForChanges()
{
    QCoreApplication* application = QCoreApplication::instance();
    // A second call reuses the existing direct child and restarts its probe instead of adding
    // another watcher.
    auto* watcher = application->findChild<LocaleWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    if (watcher == nullptr)
        watcher = new LocaleWatcher(application);
    watcher->start();
}

#include "RegionalSettings.moc"
