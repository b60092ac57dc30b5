/*
 * Converts design pixels to screen pixels by the ratio of a text height to 13, using a rounding
 * 64-bit multiply-divide. The window carries that text height as a dynamic property, which of()
 * reads back for any of its controls.
 */
#include "desktop/PixelScale.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <limits>

int PixelScale::mulDiv(int value, int numerator, int denominator)
{
    const std::int64_t product = std::int64_t {value} * numerator;
    const std::int64_t half = denominator / 2;
    // Adding or subtracting half the denominator before truncation rounds halves away from zero.
    // At text height 16, 10 design pixels give (160 + 6) / 13 = 12, and -10 give -12.
    const std::int64_t quotient
        = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(std::clamp<std::int64_t>(
        quotient, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

PixelScale::PixelScale(int textHeight)
    : textHeight_(std::clamp(textHeight, 1, largestTextHeight))
{
}

int PixelScale::scaled(int designPixels) const
{
    return mulDiv(designPixels, textHeight_, designTextHeight);
}

QPoint PixelScale::scaled(const QPoint& design) const
{
    return {scaled(design.x()), scaled(design.y())};
}

QSize PixelScale::scaled(const QSize& design) const
{
    return {scaled(design.width()), scaled(design.height())};
}

QRect PixelScale::scaled(const QRect& design) const
{
    return {scaled(design.topLeft()), scaled(design.size())};
}

int PixelScale::wholeFactor() const
{
    // Text height 19 gives (19 + 6) / 13 = 1 and 20 gives 2; heights below 7 round to 0 and are
    // held at 1.
    return std::max(1, mulDiv(1, textHeight_, designTextHeight));
}

namespace {
// A dynamic property, so that a control needs to know no class of window to read it.
constexpr const char* heldTextHeight = "pixelScaleTextHeight";
} // namespace

void PixelScale::holdOn(QWidget& window) const
{
    window.setProperty(heldTextHeight, textHeight_);
}

PixelScale PixelScale::of(const QWidget& control)
{
    // A missing property gives the design scale, and a held value is clamped again by the
    // constructor.
    const QVariant held = control.window()->property(heldTextHeight);
    return held.isValid() ? PixelScale(held.toInt()) : PixelScale();
}
