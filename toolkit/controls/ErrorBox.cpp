#include "controls/ErrorBox.h"

#include "desktop/PixelScale.h"
#include "desktop/ProgramTitle.h"
#include "frame/BoxModality.h"
#include "frame/TitleBar.h"
#include "frame/X11Hints.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include <optional>

namespace {
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

QString ErrorBox::textFor(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString ErrorBox::spokenFor(const QString& text)
{
    QString spoken = text;
    return spoken.replace(QStringLiteral("''"), QStringLiteral("'' (empty)"));
}

void ErrorBox::show(QWidget* owner, const QString& message)
{
    const QString text = textFor(message);
    if (sink()) {
        sink()(text);
        return;
    }
    QWidget* window = owner ? owner->window() : nullptr;
    QPointer<QWidget> focused = window ? window->focusWidget() : nullptr;
    QMessageBox box(QMessageBox::Critical, programTitle(), text, QMessageBox::Ok, window);
    const QString spoken = spokenFor(text);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(spoken);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Orca 48 finds the box already active when told it was activated, and reads only the
    // focused button, without the box's text: the button carries the message as well.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setAccessibleDescription(spoken);
#endif
    X11Hints::leaveOffTheTaskbar(box);
    X11Hints::offerOnlyMoveAndClose(box);
    X11Hints::learnPlacement(box);
    if (TitleBar::needed())
        TitleBar::frame(box, window ? PixelScale::of(*window) : PixelScale());
    // Closing the main window ends the program at once, also while the box is open: under X11
    // the request is watched for, under Wayland the window is left unblocked for it (and
    // TForm's close closes the box).
    std::optional<X11Hints::CloseRequestWatch> closing;
    if (window)
        closing.emplace(*window, [] { QCoreApplication::exit(0); });
    if (window && BoxModality::needed())
        BoxModality(*window, box).exec();
    else
        box.exec();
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
