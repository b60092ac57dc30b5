#include "look/ClassicLook.h"

#include "desktop/ScreenDpi.h"
#include "look/ClassicFont.h"
#include "look/ClassicPalette.h"

#include <QApplication>
#include <QScreen>

PixelScale useClassicLook(std::optional<int> dpi)
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setPalette(classicPalette());
    // On a screen of 16 bits Qt 6.4's raster engine draws a bitmap strike's one-bit glyphs
    // twice, one copy some 170 pixels off; a scalable face, drawn in shades, is right there.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool strikesDrawRight = screen == nullptr || screen->depth() != 16;
    const ClassicFont classic
        = classicFontFor(usableDpi(dpi.value_or(screenDpi())), strikesDrawRight);
    QApplication::setFont(classic.font);
    return PixelScale(classic.textHeight);
}
