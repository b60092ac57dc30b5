/*
 * Builds the classic grey palette from two greys: the face for surfaces and a darker grey for
 * edges and disabled text, with black, white and navy for the rest.
 */
#include "look/ClassicPalette.h"

QPalette classicPalette()
{
    const QColor face(0xc0, 0xc0, 0xc0);
    const QColor dark(0x80, 0x80, 0x80);
    // The nine colours fill window text, button, light, dark, mid, text, bright text, base and
    // window in that order; mid takes the same dark grey as dark.
    QPalette palette(Qt::black, face, Qt::white, dark, dark, Qt::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::Midlight, face);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dark);
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    return palette;
}
