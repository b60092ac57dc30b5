#include "accessibility/VisibleStates.h"

#include "controls/Form.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEvent>
#include <QWidget>

#include <mutex>

namespace {

// An object on the accessibility bus, "(so)": the program's bus name and the object's path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& object)
{
    argument.beginStructure();
    argument << object.service << object.path;
    argument.endStructure();
    return argument;
}

// Qt D-Bus streams a structure out of a const argument and returns it, by its own signature.
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& object)
{
    argument.beginStructure();
    argument >> object.service >> object.path;
    argument.endStructure();
    return argument; // NOLINT(bugprone-return-const-ref-from-parameter)
}

} // namespace

Q_DECLARE_METATYPE(ObjectReference)

namespace {

// Qt tells screen readers that a control shown or hidden is "showing" or not, never that it
// is "visible": a client that cached the states of a control while it was hidden (Orca does)
// leaves it out of flat review and of focus changes for good. The change it misses is sent on
// the bridge's own connection, from the path the bridge gives the control.
void tellVisible(QWidget& control, bool visible)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    if (!QAccessible::isActive() || !bus.isConnected() || accessible == nullptr)
        return;
    static std::once_flag registered;
    std::call_once(registered, [] { qDBusRegisterMetaType<ObjectReference>(); });
    const QString prefix = QStringLiteral("/org/a11y/atspi/accessible/");
    const QString path = prefix + QString::number(QAccessible::uniqueId(accessible));
    const ObjectReference self {bus.baseService(), QDBusObjectPath(path)};
    const ObjectReference root {
        bus.baseService(), QDBusObjectPath(prefix + QStringLiteral("root"))};
    QDBusMessage changed = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    changed.setArguments({QStringLiteral("visible"), visible ? 1 : 0, 0,
        QVariant::fromValue(QDBusVariant(QVariant::fromValue(self))), QVariant::fromValue(root)});
    bus.send(changed);
}

} // namespace

VisibleStates::VisibleStates(QObject& application)
    : QObject(&application)
{
    application.installEventFilter(this);
}

// The controls of our forms, as they are shown or hidden.
bool VisibleStates::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* control = static_cast<QWidget*>(watched);
        if (qobject_cast<TForm*>(control->parentWidget()) != nullptr)
            tellVisible(*control, type == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}
