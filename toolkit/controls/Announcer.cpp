#include "controls/Announcer.h"

#include "frame/BoxModality.h"

#include <QAccessible>
#include <QEvent>
#include <QTimer>
#include <QWidget>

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
    // A screen reader reads a window that comes back with its description: after a box the
    // step would sound as if it had come again.
    if (event->type() == QEvent::WindowDeactivate && watched == parent()
        && BoxModality::boxOver(*static_cast<QWidget*>(parent())) != nullptr && !held_) {
        held_ = true;
        describe();
    }
    return QObject::eventFilter(watched, event);
}

QString Announcer::description() const
{
    return held_ ? QString() : step_;
}

void Announcer::announce(const QString& step)
{
    [[maybe_unused]] const bool changed = step != description();
    step_ = step;
    held_ = false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Orca 48 says a changed description of the focused window: a new step goes as that
    // change, and only a repeated one, which is no change, as an announcement.
    if (changed) {
        said_ = step;
        emit saying(step);
        describe();
        return;
    }
#else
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

void Announcer::describe()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // An AT-SPI client's cache keeps the window's description until told it changed.
    QAccessibleEvent changed(parent(), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
#endif
}
