/*
 * Reads the primary screen's logical dpi, defaulting to 96 without a screen, and turns a dpi
 * outside 48 to 480 into 96.
 */
#include "desktop/ScreenDpi.h"

#include "desktop/PixelScale.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int lowestDpi = PixelScale::designDpi / 2;
constexpr int highestDpi = PixelScale::designDpi * 5;
} // namespace

int screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : PixelScale::designDpi;
}

int usableDpi(int dpi)
{
    return dpi >= lowestDpi && dpi <= highestDpi ? dpi : PixelScale::designDpi;
}
