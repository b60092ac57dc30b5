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
// Beyond the text height of any font at 480 dpi: with it no scaled size of the window comes
// near the limits of an int.
constexpr int largestTextHeight = 16 * designTextHeight;

// value * numerator / denominator, rounded halves away from zero, held to the range of an
// int; denominator > 0.
int mulDiv(int value, int numerator, int denominator);

// Held to 1 to largestTextHeight.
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
