#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The window is laid out in pixels for a 96-dpi screen, where the font's text is 13 pixels
// high. On another screen every position and size follows the text height of the font chosen
// for it: n design pixels become n * textHeight / 13, rounded halves away from zero.
namespace PixelScale {

constexpr int designDpi = 96;
constexpr int designTextHeight = 13;

// value * numerator / denominator, rounded halves away from zero; denominator > 0.
int mulDiv(int value, int numerator, int denominator);

void setTextHeight(int pixels);
int textHeight();
bool isDesignSize();

int scaled(int designPixels);
QPoint scaled(const QPoint& design);
QSize scaled(const QSize& design);
QRect scaled(const QRect& design);

// The nearest whole factor, at least 1: pictures are enlarged by it, pixel for pixel, so a
// 16-colour drawing stays crisp.
int wholeFactor();

} // namespace PixelScale
