#pragma once

#include <QFont>

// The classic 8-point sans serif, 11 pixels high at 96 dpi, for a screen of any resolution:
// the bitmap strike of Wine's "MS Sans Serif" (Debian's fonts-wine) whose character height is
// within a pixel of the one wanted, else Wine's scalable Tahoma at that height, else any sans
// serif. The layout scales by the text height of what was chosen. Without `strikes` the
// bitmap strikes are passed over.
struct ClassicFont {
    QFont font;
    int textHeight;
};

ClassicFont classicFontFor(int dpi, bool strikes);
