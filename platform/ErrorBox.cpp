/*
 * Shows an error message as a modal critical box titled with the application's title, or hands it
 * to a test hook when one is set. The box stays off the taskbar, and the main window gets its
 * activation and focus back after the box is closed.
 */
#include "platform/ErrorBox.h"

#include "platform/Application.h"
#include "platform/X11Hints.h"

#include <QMessageBox>
#include <QPointer>

#include <optional>

namespace {
// A function-local static, so the hook exists before any caller sets it and stays empty until
// setSinkForTesting is called.
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

QString ErrorBox::textFor(const QString& message)
{
    // A full stop is added only when the last character's code is above '.': "Disk full" becomes
    // "Disk full.", while text ending in '.', '!', ',' or a space is left as it is.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void ErrorBox::show(QWidget* owner, const QString& message)
{
    const QString text = textFor(message);
    // With a hook set, no box is shown and nothing waits.
    if (sink()) {
        sink()(text);
        return;
    }
    QWidget* window = owner ? owner->window() : nullptr;
    // A QPointer, so a focus widget deleted while the box is open is not touched afterwards.
    QPointer<QWidget> focused = window ? window->focusWidget() : nullptr;
    QMessageBox box(QMessageBox::Critical, TApplication::title(), text, QMessageBox::Ok, window);
    X11Hints::leaveOffTheTaskbar(box);
    X11Hints::offerOnlyMoveAndClose(box);
    // Closing the main window ends the program at once, also while the box is open.
    std::optional<X11Hints::CloseRequestWatch> closing;
    if (window)
        closing.emplace(*window, [] { QCoreApplication::exit(0); });
    box.exec();
    // The focus reason is ActiveWindowFocusReason, as when the window regains activation.
    if (window) {
        window->activateWindow();
        if (focused)
            focused->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void ErrorBox::setSinkForTesting(std::function<void(const QString&)> hook)
{
    sink() = std::move(hook);
}
