/*
 * Reports the primary screen's logical dpi rounded to whole dots, or PixelScale's design dpi when
 * there is no screen.
 */
#include "platform/ScreenDpi.h"

#include "platform/PixelScale.h"

#include <QGuiApplication>
#include <QScreen>

int screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : PixelScale::designDpi;
}
