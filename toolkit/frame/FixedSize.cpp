#include "frame/FixedSize.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
constexpr Qt::WindowStates enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;
} // namespace

FixedSize::FixedSize(QWidget& window)
    : QObject(&window)
{
    window.installEventFilter(this);
}

QWidget& FixedSize::window() const
{
    return *static_cast<QWidget*>(parent());
}

bool FixedSize::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::WindowStateChange)
            undoEnlargedState();
        else if (event->type() == QEvent::Resize)
            restoreSize();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Show)
            followMove();
    }
    return QObject::eventFilter(watched, event);
}

bool FixedSize::isNormalAtFixedSize() const
{
    const QWidget& w = window();
    return w.isVisible() && w.minimumSize() == w.maximumSize() && w.size() == w.minimumSize()
        && (w.windowState() & enlarged) == 0;
}

void FixedSize::undoEnlargedState()
{
    QWidget& w = window();
    if ((w.windowState() & enlarged) == 0)
        return;
    placeOwed_ = true;
    QTimer::singleShot(0, this, [&w] { w.setWindowState(w.windowState() & ~enlarged); });
}

void FixedSize::restoreSize()
{
    QWidget& w = window();
    const QSize fixed = w.minimumSize();
    // A maximized or fullscreen state is undone as a whole first.
    if (!w.isVisible() || fixed != w.maximumSize() || (w.windowState() & enlarged) != 0)
        return;
    if (w.size() == fixed) {
        followMove();
        return;
    }
    placeOwed_ = true;
    if (!mayRetry())
        return;
    QTimer::singleShot(0, this, [this, &w, fixed] {
        if ((w.windowState() & enlarged) == 0) {
            w.setGeometry(QRect(place_, fixed));
        }
    });
}

// The place is the client area's: the frame's extents are unknown or stale for a moment after a
// fullscreen state, and a frame position set then lands the window a title bar off. It is owed
// after the size or state was changed, and taken from any other move.
void FixedSize::followMove()
{
    QWidget& w = window();
    if (!isNormalAtFixedSize())
        return;
    const QPoint at = w.geometry().topLeft();
    if (!placeOwed_ || at == place_) {
        place_ = at;
        placeOwed_ = false;
        unansweredRestores_ = 0;
        return;
    }
    if (!mayRetry()) {
        place_ = at;
        placeOwed_ = false;
        return;
    }
    QTimer::singleShot(0, this, [this, &w] {
        if (placeOwed_ && isNormalAtFixedSize())
            w.setGeometry(QRect(place_, w.size()));
    });
}

// Three tries unanswered, or ten since the window last stayed as it is for a second: a window
// manager that answers each try and undoes it at once is fought that long and no longer,
// however fast the machine.
bool FixedSize::mayRetry()
{
    constexpr int unansweredAtMost = 3, sinceCalmAtMost = 10;
    if (!lastRestore_.isValid() || lastRestore_.elapsed() >= 1000)
        restoresSinceCalm_ = 0;
    if (unansweredRestores_ >= unansweredAtMost || restoresSinceCalm_ >= sinceCalmAtMost)
        return false;
    ++unansweredRestores_;
    ++restoresSinceCalm_;
    lastRestore_.restart();
    return true;
}
