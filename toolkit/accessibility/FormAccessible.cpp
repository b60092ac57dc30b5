#include "controls/Announcer.h"
#include "controls/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLoggingCategory>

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

// The window as a frame, as screen readers expect of a top-level window, described by the last
// sentence announced; after its controls it lists the announcer, which is never shown (up to Qt
// 6.8, which announces by an event of its own).
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form)
        : QAccessibleWidget(form, QAccessible::Window)
    {
    }

    TForm* form() const { return static_cast<TForm*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description && !form()->announcer()->step().isEmpty())
            return form()->announcer()->step();
        return QAccessibleWidget::text(kind);
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    int childCount() const override
    {
        return QAccessibleWidget::childCount() + 1;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(form()->announcer());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child->object() == form()->announcer())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
#endif
};

QAccessibleInterface* formAccessible(const QString& className, QObject* object)
{
    if (className == u"TForm" && object != nullptr && object->isWidgetType())
        return new FormAccessible(static_cast<TForm*>(object));
    return nullptr;
}

} // namespace

// Qt tells screen readers that a control shown or hidden is "showing" or not, never that it
// is "visible": a client that cached the states of a control while it was hidden (Orca does)
// leaves it out of flat review and of focus changes for good. The change it misses is sent on
// the bridge's own connection, from the path the bridge gives the control.
void TForm::tellScreenReadersVisible(QWidget& control, bool visible)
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

void TForm::installAccessibility()
{
    QAccessible::installFactory(formAccessible);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    Announcer::installAccessibility();
#else
    // Qt 6.8's bridge warns of every event kind a screen reader subscribes to that it does not
    // know, such as Orca 48's "Window:Destroy:" (it prints `Subscription string not handled`
    // once per subscription), and nothing else there concerns the player. QT_LOGGING_RULES
    // still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.atspi.warning=false"));
#endif
}
