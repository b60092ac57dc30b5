/*
 * Holds key presses and releases from the window system while the accessibility registry's
 * NotifyListenersSync is asked, asynchronously, whether a screen reader takes each one. Each key
 * waits as a copy in one shared queue. When an answer arrives, deliverAnswered posts the untaken
 * copies back to their receivers, strictly in the order the keys came. The posted copies are not
 * spontaneous, so holds lets them through on their second pass. A caller that gets true from holds
 * must treat the original event as consumed.
 */
#include "platform/ScreenReaderKeys.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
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
    // 0 for a press, 1 for a release, as reportOf sets it.
    uint type = 0;
    int keysym = 0;
    int keycode = 0;
    int modifiers = 0;
    int timestamp = 0;
    QString name;
    bool isText = false;
};

// The fields go out in the order of the signature "(uiiiisb)"; the reading operator below must
// keep the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const KeyReport& key)
{
    argument.beginStructure();
    argument << key.type << key.keysym << key.keycode << key.modifiers << key.timestamp << key.name
             << key.isText;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, KeyReport& key)
{
    argument.beginStructure();
    argument >> key.type >> key.keysym >> key.keycode >> key.modifiers >> key.timestamp >> key.name
        >> key.isText;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets QVariant::fromValue and qDBusRegisterMetaType handle KeyReport when a key is sent.
Q_DECLARE_METATYPE(KeyReport)

namespace {

// The registry waits 3 s for each screen reader before it answers "not taken" itself; this
// bound is only reached when the registry hangs.
constexpr int answerBoundMs = 10'000;

// The bridge's own connection to the accessibility bus; none while the bridge is off.
QDBusConnection accessibilityBus()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

// The names the registry's listeners know the special keys by.
QString keyName(const QKeyEvent& event)
{
    // The keypad flag picks the "KP_" names, so a keypad arrow is reported apart from the arrow
    // block.
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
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
    // Any other key goes by the text it types, such as "a"; a key without text gives an empty
    // name, and isText is then false.
    return event.text();
}

KeyReport reportOf(const QKeyEvent& event)
{
    // Bit numbers of the registry's modifier mask.
    enum { shift = 0, shiftLock = 1, control = 2, alt = 3, meta = 4 };
    const auto modifiers = event.modifiers();
    const int key = event.key();
    int mask = 0;
    // A modifier key is left out of its own mask: pressing Control alone gives 0, while
    // Control+Shift+Tab gives bits 0 and 2, a mask of 5.
    if ((modifiers & Qt::ShiftModifier) && key != Qt::Key_Shift)
        mask |= 1 << shift;
    // Qt has no modifier for the lock, so it is read from the lock bit of the native X modifier
    // state.
    if (event.nativeModifiers() & XCB_MOD_MASK_LOCK)
        mask |= 1 << shiftLock;
    if ((modifiers & Qt::ControlModifier) && key != Qt::Key_Control)
        mask |= 1 << control;
    if ((modifiers & Qt::AltModifier) && key != Qt::Key_Alt)
        mask |= 1 << alt;
    if ((modifiers & Qt::MetaModifier) && key != Qt::Key_Meta)
        mask |= 1 << meta;

    KeyReport report;
    report.type = event.type() == QEvent::KeyPress ? 0 : 1;
    report.keysym = static_cast<int>(event.nativeVirtualKey());
    report.keycode = static_cast<int>(event.nativeScanCode());
    report.modifiers = mask;
    report.timestamp = static_cast<int>(QDateTime::currentMSecsSinceEpoch());
    report.name = keyName(event);
    // Also true for special names such as "Tab": isText follows whether a name was found at all.
    report.isText = !report.name.isEmpty();
    return report;
}

// A key from the window system, kept until the screen reader has said whether it took it. The
// copy is not marked as coming from the window system, so nothing shows it a second time.
struct HeldKey {
    // Becomes null if the receiver is destroyed while its key waits, and the key is then dropped
    // instead of posted.
    QPointer<QObject> receiver;
    // Owned here until deliverAnswered releases it to postEvent, which takes ownership.
    std::unique_ptr<QKeyEvent> copy;
    // Answered says the registry has replied or no reply is needed; taken says the screen reader
    // consumed the key, which is then never posted.
    bool answered = false;
    bool taken = false;
};

std::deque<std::unique_ptr<HeldKey>>& heldKeys()
{
    static std::deque<std::unique_ptr<HeldKey>> keys;
    return keys;
}

// Keys go on in the order they came, each once all before it are answered.
void deliverAnswered()
{
    auto& keys = heldKeys();
    // Stops at the first key still waiting. With keys A, B and C where B's answer comes first,
    // nothing moves; when A's answer comes, A and B go, and C waits.
    while (!keys.empty() && keys.front()->answered) {
        HeldKey& key = *keys.front();
        if (!key.taken && key.receiver)
            QCoreApplication::postEvent(key.receiver, key.copy.release());
        keys.pop_front();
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
    // Only keys the window system sent are held, which keeps the reposted copies from looping
    // through the registry.
    const bool keyFromTheWindowSystem
        = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && event->spontaneous();
    if (!keyFromTheWindowSystem)
        return false;
    auto& keys = heldKeys();
    QDBusConnection bus = accessibilityBus();
    const bool listened = QAccessible::isActive() && bus.isConnected();
    // Without a listener, a key still has to queue behind keys already waiting, or it would
    // overtake them.
    if (!listened && keys.empty())
        return false;

    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    auto held = std::make_unique<HeldKey>();
    held->receiver = receiver;
    held->copy = copyOf(keyEvent);
    // The raw pointer stays valid for the reply handler, because the deque drops a key only after
    // it is marked answered, and that happens in the handler itself.
    HeldKey* key = held.get();
    keys.push_back(std::move(held));
    if (!listened) {
        // Marked answered but not taken, so it is posted as soon as every key before it has gone.
        key->answered = true;
        deliverAnswered();
        return true;
    }

    static std::once_flag registered;
    // The type must be registered with D-Bus before the first report is marshalled; call_once does
    // this on first use only.
    std::call_once(registered, [] { qDBusRegisterMetaType<KeyReport>(); });
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
        QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"),
        QStringLiteral("NotifyListenersSync"));
    ask.setArguments({QVariant::fromValue(reportOf(keyEvent))});
    // The watcher is parented to the application, and the handler deletes it once the reply
    // arrives.
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(ask, answerBoundMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [key](QDBusPendingCallWatcher* answer) {
            const QDBusPendingReply<bool> reply = *answer;
            key->answered = true;
            // An error, including the timeout after answerBoundMs, counts as not taken, so the key
            // still reaches its receiver.
            key->taken = !reply.isError() && reply.value();
            answer->deleteLater();
            deliverAnswered();
        });
    return true;
}
