#include "controls/Announcer.h"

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
