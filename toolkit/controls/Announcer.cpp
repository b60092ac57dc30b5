#include "controls/Announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QEvent>
#include <QTimer>
#include <QWidget>

// How Orca 43 comes to speak a sentence from a Qt 6.4 window (tried with real Orca, speech
// captured to a file):
// - name changes of labels, status bars or alerts that do not have the focus: not spoken;
// - a description change of the focused window: Qt 6.4 sends the window itself instead of the
//   new text with the event, and Orca fails on it;
// - a focus event on an object of our own: spoken once, and after that the screen reader's
//   focus no longer follows the keyboard's;
// - a notification object that becomes showing: spoken every time, "notification" and its name,
//   with the focus left where it is. That is the way taken.
// When the focus has just fallen to the window, Orca reads the window's name and description
// anyway: the sentence is already the description then, and a notification would repeat it.
namespace {

class AnnouncerAccessible : public QAccessibleObject {
public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleObject(announcer)
    {
    }

    Announcer* announcer() const { return static_cast<Announcer*>(object()); }

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? announcer()->said() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    // Never on screen: flat review and the pointer pass it by.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    QRect rect() const override { return {}; }
};

QAccessibleInterface* announcerAccessible(const QString& className, QObject* object)
{
    if (className == u"Announcer" && object != nullptr)
        return new AnnouncerAccessible(static_cast<Announcer*>(object));
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget& window)
    : QObject(&window)
{
    window.installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == parent()) {
        windowJustFocused_ = true;
        QTimer::singleShot(0, this, [this] { windowJustFocused_ = false; });
    }
    return QObject::eventFilter(watched, event);
}

void Announcer::announce(const QString& step)
{
    step_ = step;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (windowJustFocused_) {
        said_ = step;
        return;
    }
#endif
    say(step);
}

void Announcer::remark(const QString& remark)
{
    say(remark);
}

void Announcer::say(const QString& sentence)
{
    said_ = sentence;
    emit saying(sentence);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Orca 45.2 and later speak Qt's announcement as it is, and repeat an earlier text for a
    // notification object shown again; they do not read the window on its focus either.
    QAccessibleAnnouncementEvent said(parent(), sentence);
    QAccessible::updateAccessibility(&said);
#else
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

void Announcer::installAccessibility()
{
    QAccessible::installFactory(announcerAccessible);
}
