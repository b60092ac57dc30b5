#include "accessibility/ScreenReaderKeys.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>

#include <xcb/xproto.h>

#include <deque>
#include <memory>
#include <mutex>

namespace {

// A key as the registry's NotifyListenersSync takes it, "(uiiiisb)", filled in as Qt's bridge
// fills it, so that the screen reader matches its bindings as before.
struct KeyReport {
    uint type = 0;
    int keysym = 0;
    int keycode = 0;
    int modifiers = 0;
    int timestamp = 0;
    QString name;
    bool isText = false;
};

QDBusArgument& operator<<(QDBusArgument& argument, const KeyReport& key)
{
    argument.beginStructure();
    argument << key.type << key.keysym << key.keycode << key.modifiers << key.timestamp << key.name
             << key.isText;
    argument.endStructure();
    return argument;
}

// Qt D-Bus streams a structure out of a const argument and returns it, by its own signature.
const QDBusArgument& operator>>(const QDBusArgument& argument, KeyReport& key)
{
    argument.beginStructure();
    argument >> key.type >> key.keysym >> key.keycode >> key.modifiers >> key.timestamp >> key.name
        >> key.isText;
    argument.endStructure();
    return argument; // NOLINT(bugprone-return-const-ref-from-parameter)
}

} // namespace

Q_DECLARE_METATYPE(KeyReport)

namespace {

// The registry waits 3 s for each screen reader; a reader that has not answered by then is
// taken for hung, and every key after it is answered "not taken" at once, without asking the
// reader, until it answers a ping. This bound is only reached when the registry itself hangs.
constexpr int answerBoundMs = 10'000;
constexpr qint64 registryWaitMs = 3000;

// The bridge's own connection to the accessibility bus; none while the bridge is off.
QDBusConnection accessibilityBus()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

// The names the registry's listeners know the special keys by.
QString keyName(const QKeyEvent& event)
{
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    switch (event.key()) {
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Backtab:
        return QStringLiteral("Backtab");
    case Qt::Key_Control:
        return QStringLiteral("Control_L");
    case Qt::Key_Left:
        return keypad ? QStringLiteral("KP_Left") : QStringLiteral("Left");
    case Qt::Key_Right:
        return keypad ? QStringLiteral("KP_Right") : QStringLiteral("Right");
    case Qt::Key_Up:
        return keypad ? QStringLiteral("KP_Up") : QStringLiteral("Up");
    case Qt::Key_Down:
        return keypad ? QStringLiteral("KP_Down") : QStringLiteral("Down");
    case Qt::Key_PageUp:
        return keypad ? QStringLiteral("KP_Page_Up") : QStringLiteral("Page_Up");
    case Qt::Key_PageDown:
        return keypad ? QStringLiteral("KP_Page_Down") : QStringLiteral("Page_Down");
    case Qt::Key_Home:
        return keypad ? QStringLiteral("KP_Home") : QStringLiteral("Home");
    case Qt::Key_End:
        return keypad ? QStringLiteral("KP_End") : QStringLiteral("End");
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return QStringLiteral("Return");
    case Qt::Key_Backspace:
        return QStringLiteral("BackSpace");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Space:
        return QStringLiteral("space");
    case Qt::Key_CapsLock:
        return QStringLiteral("Caps_Lock");
    case Qt::Key_NumLock:
        return QStringLiteral("Num_Lock");
    case Qt::Key_Insert:
        return QStringLiteral("Insert");
    case Qt::Key_Clear:
        if (keypad)
            return QStringLiteral("KP_Begin");
        break;
    default:
        break;
    }
    return event.text();
}

KeyReport reportOf(const QKeyEvent& event)
{
    // Bit numbers of the registry's modifier mask.
    enum { shift = 0, shiftLock = 1, control = 2, alt = 3, meta = 4 };
    const auto modifiers = event.modifiers();
    const int key = event.key();
    int mask = 0;
    if (modifiers.testFlag(Qt::ShiftModifier) && key != Qt::Key_Shift)
        mask |= 1 << shift;
    if ((event.nativeModifiers() & XCB_MOD_MASK_LOCK) != 0)
        mask |= 1 << shiftLock;
    if (modifiers.testFlag(Qt::ControlModifier) && key != Qt::Key_Control)
        mask |= 1 << control;
    if (modifiers.testFlag(Qt::AltModifier) && key != Qt::Key_Alt)
        mask |= 1 << alt;
    if (modifiers.testFlag(Qt::MetaModifier) && key != Qt::Key_Meta)
        mask |= 1 << meta;

    KeyReport report;
    report.type = event.type() == QEvent::KeyPress ? 0 : 1;
    report.keysym = static_cast<int>(event.nativeVirtualKey());
    report.keycode = static_cast<int>(event.nativeScanCode());
    report.modifiers = mask;
    report.timestamp = static_cast<int>(QDateTime::currentMSecsSinceEpoch());
    report.name = keyName(event);
    report.isText = !report.name.isEmpty();
    return report;
}

// A key from the window system, kept until the screen reader has said whether it took it. The
// copy is not marked as coming from the window system, so nothing shows it a second time.
struct HeldKey {
    QPointer<QObject> receiver;
    std::unique_ptr<QKeyEvent> copy;
    KeyReport report;
    bool asked = false;
};

// The keys held, oldest first, the first of them asked about. They are asked about one at a
// time: the registry asks the reader about one key at a time anyway, and so the time to an
// answer is the registry's own for that key.
//
// The registry may be answering for a lagging reader from an answer that took it its whole
// wait until the reader takes a key again. Meanwhile a keypad key, which the readers' desktop
// layouts bind (Orca's "where am I" is keypad Enter), is not delivered: the registry cannot
// tell whether the reader would have taken it.
struct Gate {
    std::deque<std::unique_ptr<HeldKey>> keys;
    bool mayAnswerForTheReader = false;
};

Gate& gate()
{
    static Gate state;
    return state;
}

bool takenOrUnknown(const HeldKey& key, bool answered, bool taken, qint64 spentMs)
{
    Gate& state = gate();
    if (answered && taken)
        state.mayAnswerForTheReader = false;
    else if (!answered || spentMs >= registryWaitMs)
        state.mayAnswerForTheReader = true;
    const bool keypad = key.copy->modifiers().testFlag(Qt::KeypadModifier);
    return taken || (state.mayAnswerForTheReader && keypad);
}

void settleFirst(bool taken)
{
    auto& keys = gate().keys;
    HeldKey& key = *keys.front();
    if (!taken && key.receiver)
        QCoreApplication::postEvent(key.receiver, key.copy.release());
    keys.pop_front();
}

void askAboutTheFirst()
{
    auto& keys = gate().keys;
    while (!keys.empty() && !keys.front()->asked) {
        HeldKey& key = *keys.front();
        key.asked = true;
        QDBusConnection bus = accessibilityBus();
        if (!QAccessible::isActive() || !bus.isConnected()) {
            settleFirst(false);
            continue;
        }
        static std::once_flag registered;
        std::call_once(registered, [] { qDBusRegisterMetaType<KeyReport>(); });
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
            QStringLiteral("org.a11y.atspi.DeviceEventController"),
            QStringLiteral("NotifyListenersSync"));
        ask.setArguments({QVariant::fromValue(key.report)});
        QElapsedTimer asked;
        asked.start();
        auto* watcher = new QDBusPendingCallWatcher(
            bus.asyncCall(ask, answerBoundMs), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [asked](QDBusPendingCallWatcher* answer) {
                const QDBusPendingReply<bool> reply = *answer;
                answer->deleteLater();
                const bool answered = !reply.isError();
                settleFirst(takenOrUnknown(
                    *gate().keys.front(), answered, answered && reply.value(), asked.elapsed()));
                askAboutTheFirst();
            });
        return;
    }
}

std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent& event)
{
    return std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers(),
        event.nativeScanCode(), event.nativeVirtualKey(), event.nativeModifiers(), event.text(),
        event.isAutoRepeat(), event.count(), event.device());
}

} // namespace

bool ScreenReaderKeys::holds(QObject* receiver, QEvent* event)
{
    const bool keyFromTheWindowSystem
        = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && event->spontaneous();
    if (!keyFromTheWindowSystem)
        return false;
    auto& keys = gate().keys;
    const bool listened = QAccessible::isActive() && accessibilityBus().isConnected();
    if (!listened && keys.empty())
        return false;

    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    auto held = std::make_unique<HeldKey>();
    held->receiver = receiver;
    held->copy = copyOf(keyEvent);
    held->report = reportOf(keyEvent);
    keys.push_back(std::move(held));
    askAboutTheFirst();
    return true;
}
