#include "desktop/RegionalSettings.h"

#include "desktop/BusListener.h"
#include "desktop/BusProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

QString assigned(const QStringList& assignments, QLatin1StringView key)
{
    const QString prefix = key + u'=';
    for (const QString& assignment : assignments) {
        if (assignment.startsWith(prefix))
            return assignment.sliced(prefix.size());
    }
    return {};
}

// Follows localed's PropertiesChanged(interface, changed, invalidated), on a connection of its
// own that never waits on the bus (BusListener): while the bus does not answer, or once the
// connection is lost, it is asked again after 1, 2, 4 ... seconds, at most a minute apart.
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
        retry_.stop();
        delete listener_;
        const QByteArray address = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS")
            ? qgetenv("DBUS_SYSTEM_BUS_ADDRESS")
            : QByteArray("unix:path=/var/run/dbus/system_bus_socket");
        const QByteArray socket = BusProbe::socketOf(address);
        if (socket.isEmpty())
            return; // not a local bus: the symbol stays as it was read at start
        // The daemon passes on only localed's own signals; one sent to this connection by
        // name, which any client could send, is not among them (it names a destination).
        listener_ = new BusListener(socket,
            "type='signal',sender='org.freedesktop.locale1',path='/org/freedesktop/locale1',"
            "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
            answerLimit, this);
        connect(listener_, &BusListener::listening, this, [this] { delay_ = firstDelay; });
        connect(listener_, &BusListener::signalled, this, &LocaleWatcher::signalled);
        connect(listener_, &BusListener::lost, this, [this] {
            listener_->deleteLater();
            retryLater();
        });
    }

private:
    static constexpr std::chrono::seconds answerLimit {5};
    static constexpr std::chrono::seconds firstDelay {1};
    static constexpr std::chrono::seconds longestDelay {60};

    static void signalled(const BusMessage::Message& message)
    {
        if (!message.destination.isEmpty() || message.path != "/org/freedesktop/locale1"
            || message.interface != "org.freedesktop.DBus.Properties"
            || message.member != "PropertiesChanged" || message.signature != "sa{sv}as"
            || message.arguments[0].toByteArray() != "org.freedesktop.locale1")
            return;
        const QVariantMap changed = message.arguments[1].toMap();
        const auto locale = changed.find(QStringLiteral("Locale"));
        if (locale == changed.end())
            return;
        QStringList assignments;
        for (const QVariant& assignment : locale->toList())
            assignments.append(QString::fromUtf8(assignment.toByteArray()));
        RegionalSettings::applyAnnouncedLocale(assignments);
    }

    void retryLater()
    {
        retry_.start(delay_);
        delay_ = std::min(2 * delay_, longestDelay);
    }

    QPointer<BusListener> listener_;
    QTimer retry_;
    std::chrono::seconds delay_ = firstDelay;
};

} // namespace

void RegionalSettings::applyAnnouncedLocale(const QStringList& assignments)
{
    if (!qEnvironmentVariableIsEmpty("LC_ALL") || !qEnvironmentVariableIsEmpty("LC_NUMERIC"))
        return;
    QString name = assigned(assignments, QLatin1StringView("LC_NUMERIC"));
    if (name.isEmpty())
        name = assigned(assignments, QLatin1StringView("LANG"));
    const QLocale announced = name.isEmpty() ? QLocale::c() : QLocale(name);
    if (announced.decimalPoint() == QLocale().decimalPoint())
        return;
    QLocale::setDefault(announced);
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

// One watcher per application object, which owns it; each call starts a new one, which asks
// again after the first delay.
void RegionalSettings::watchForChanges()
{
    QCoreApplication* application = QCoreApplication::instance();
    delete application->findChild<LocaleWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    (new LocaleWatcher(application))->start();
}

#include "RegionalSettings.moc"
