#include "look/ClassicLook.h"

#include "desktop/ScreenDpi.h"
#include "look/ClassicFont.h"
#include "look/ClassicPalette.h"

#include <QApplication>

PixelScale useClassicLook(std::optional<int> dpi)
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setPalette(classicPalette());
    const ClassicFont classic = classicFontFor(usableDpi(dpi.value_or(screenDpi())));
    QApplication::setFont(classic.font);
    return PixelScale(classic.textHeight);
}
