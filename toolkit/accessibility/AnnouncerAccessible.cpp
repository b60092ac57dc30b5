#include "accessibility/AnnouncerAccessible.h"

#include "controls/Announcer.h"

#include <QAccessibleObject>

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

} // namespace

QAccessibleInterface* announcerAccessible(QObject* object)
{
    return new AnnouncerAccessible(static_cast<Announcer*>(object));
}
