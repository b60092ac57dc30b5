#include "startup/Application.h"

#include "accessibility/ScreenReaderKeys.h"
#include "controls/Form.h"
#include "desktop/NoDisplayMessage.h"
#include "desktop/RegionalSettings.h"
#include "look/ClassicLook.h"
#include "startup/AfterFirstPaint.h"
#include "startup/HeldMessages.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// QApplication keeps the argument count and vector it is given for its whole life.
int argumentCount = 1;
std::array<char, 9> programName = {"Trivanel"};
std::array<char*, 2> fixedCommandLine = {programName.data(), nullptr};

// Before the window: one line, and exit code 1.
[[noreturn]] void endWith(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

TApplication::TApplication(std::optional<StartWatchdog>& opening)
    : QApplication(argumentCount, fixedCommandLine.data())
{
    opening.reset();
    // vkkhrdisplay opens, but shows only Vulkan surfaces, never a widget's picture; minimal
    // shows nothing at all. Said before the fonts are looked for, which these may lack.
    if (platformName() == u"vkkhrdisplay" || platformName() == u"minimal")
        endWith(noDisplayMessage());
    // Qt's raster engine paints nothing on a screen of 8 bits (a black window).
    if (const QScreen* screen = primaryScreen(); screen != nullptr && screen->depth() < 15) {
        endWith(
            QStringLiteral("Trivanel: la pantalla tiene %1 bits de color y el juego necesita al "
                           "menos 15; inicie la sesión con 16 o 24 bits (con Xvfb: -screen 0 "
                           "1024x768x24)")
                .arg(screen->depth()));
    }
    pixelScale_ = useClassicLook();
    setDesktopFileName(QStringLiteral("org.trivanel.Trivanel"));
}

int TApplication::run(TForm& mainWindow)
{
    mainWindow.setPixelScale(pixelScale_);
    afterFirstPaint(mainWindow, [] { RegionalSettings::watchForChanges(); });
    mainWindow.show();
    const bool shown
        = mainWindow.windowHandle() != nullptr && mainWindow.windowHandle()->handle() != nullptr;
    if (!shown) {
        std::fprintf(stderr, "%s\n", noDisplayMessage().toLocal8Bit().constData());
        return EXIT_FAILURE;
    }
    HeldMessages::release();
    return exec();
}

// Before Qt's own handling of keys, which would deliver a key the screen reader took.
bool TApplication::notify(QObject* receiver, QEvent* event)
{
    if (ScreenReaderKeys::holds(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}
