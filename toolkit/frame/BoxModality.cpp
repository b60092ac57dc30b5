/*
 * Stands in for Qt's modality on Wayland. The box is shown non-modal, and a nested event loop runs
 * until the program hides it. Meanwhile an application-wide filter drops input aimed at the owning
 * window, except its title bar. Each instance sits in a static list from construction to
 * destruction, so boxOver can find a visible box over a window.
 */
#include "frame/BoxModality.h"

#include "frame/TitleBar.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

#include <vector>

namespace {

std::vector<BoxModality*>& kept()
{
    static std::vector<BoxModality*> boxes;
    return boxes;
}

// What Qt's modality keeps from a blocked window.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

} // namespace

bool BoxModality::needed()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

BoxModality::BoxModality(QWidget& window, QDialog& box)
    : window_(window)
    , box_(box)
{
    // Qt's own modality is off so the filter alone decides what the window still receives.
    box_.setWindowModality(Qt::NonModal);
    kept().push_back(this);
    qApp->installEventFilter(this);
}

BoxModality::~BoxModality()
{
    qApp->removeEventFilter(this);
    std::erase(kept(), this);
}

void BoxModality::exec()
{
    box_.show();
    // Without a visible box no loop starts, since no hide would come to end it.
    if (box_.isVisible())
        loop_.exec(QEventLoop::DialogExec);
}

QWidget* BoxModality::boxOver(const QWidget& window)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != &window)
        return modal;
    // The innermost, the last kept, if boxes were ever stacked.
    QWidget* found = nullptr;
    // Later entries overwrite earlier ones, so the last constructed visible box over the window
    // wins.
    for (BoxModality* modality : kept()) {
        if (&modality->window_ == &window && modality->box_.isVisible())
            found = &modality->box_;
    }
    return found;
}

bool BoxModality::eventFilter(QObject* watched, QEvent* event)
{
    // Only a hide by the program ends the loop; the event still passes on.
    if (watched == &box_ && event->type() == QEvent::Hide && !event->spontaneous()) {
        loop_.exit();
        return false;
    }
    // Non-input events, and the window's title-bar events, always pass.
    if (!isInput(event->type()) || TitleBar::isFor(window_, watched, event))
        return false;
    // The window system's events reach the window's QWindow first, a program's may go to a
    // control directly.
    if (watched == window_.windowHandle())
        return true;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Input to the window or any widget on it is dropped; other windows, the box included, keep
    // theirs.
    return widget != nullptr && widget->window() == &window_;
}
