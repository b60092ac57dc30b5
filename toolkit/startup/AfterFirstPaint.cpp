/*
 * Hangs a one-shot event filter on the window; at the first paint event it detaches, queues the
 * work and deletes itself.
 */
#include "startup/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

class FirstPaintWatch : public QObject {
public:
    // Parented to the window, so a window destroyed before its first paint takes the unrun work
    // with it.
    FirstPaintWatch(QWidget& window, std::function<void()> work)
        : QObject(&window)
        , work_(std::move(work))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // A zero timer runs the work after this paint is done.
            QTimer::singleShot(0, watched, work_);
            deleteLater();
        }
        // Returning false lets the paint still reach the window.
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void afterFirstPaint(QWidget& window, std::function<void()> work)
{
    new FirstPaintWatch(window, std::move(work));
}
