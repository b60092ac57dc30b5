#include "accessibility/Accessibility.h"
#include "desktop/NoDisplayMessage.h"
#include "desktop/QtEnvironment.h"
#include "desktop/StartupFonts.h"
#include "look/XpmPicture.h"
#include "process/StandardDescriptors.h"
#include "startup/AfterFirstPaint.h"
#include "startup/Application.h"
#include "startup/HeldMessages.h"
#include "startup/StartWatchdog.h"
#include "window/Unit1.h"

#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A window system answers within milliseconds; a few seconds leave room for a busy machine.
constexpr std::chrono::seconds windowSystemLimit {5};

// Not QIcon::addFile, which asks the icon-engine plugins first.
QIcon gameIcon()
{
    QIcon icon(xpmPicture(QStringLiteral(":/resources/mainicon-32.xpm")));
    icon.addPixmap(xpmPicture(QStringLiteral(":/resources/mainicon-16.xpm")));
    return icon;
}

} // namespace

int main()
{
    if (!openMissingStandardDescriptors())
        return EXIT_FAILURE;
    if (!QtEnvironment::displayAvailable()) {
        std::fprintf(stderr, "%s\n", noDisplayMessage().toLocal8Bit().constData());
        return EXIT_FAILURE;
    }
    QtEnvironment::prepare();
    StartupFonts::usePrivateConfiguration();
    HeldMessages::holdWhileOpening();
    // Exits the same way, with one line, when the display named does not answer.
    std::optional<StartWatchdog> opening(
        std::in_place, noDisplayMessage().toLocal8Bit(), windowSystemLimit);
    TApplication application(opening);
    installAccessibility();
    TForm1 Form1;
    // The first picture does not need the taskbar's icon; the window manager takes it a moment
    // later, and the error box, opened later still, has it too.
    afterFirstPaint(Form1, [] { TApplication::setWindowIcon(gameIcon()); });
    return application.run(Form1);
}
