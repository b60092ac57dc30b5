/*
 * Holds the current text height and scales design pixels by it through mulDiv.
 */
#include "platform/PixelScale.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
// Starts at the design height, so scaled() returns its input until setTextHeight is called.
int currentTextHeight = PixelScale::designTextHeight;
}

int PixelScale::mulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits, so value * numerator cannot overflow before the division.
    const std::int64_t product = std::int64_t {value} * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t quotient
        = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(std::clamp<std::int64_t>(
        quotient, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void PixelScale::setTextHeight(int pixels)
{
    currentTextHeight = std::clamp(pixels, 1, largestTextHeight);
}

int PixelScale::textHeight()
{
    return currentTextHeight;
}

bool PixelScale::isDesignSize()
{
    return currentTextHeight == designTextHeight;
}

int PixelScale::scaled(int designPixels)
{
    return mulDiv(designPixels, currentTextHeight, designTextHeight);
}

QPoint PixelScale::scaled(const QPoint& design)
{
    return {scaled(design.x()), scaled(design.y())};
}

QSize PixelScale::scaled(const QSize& design)
{
    return {scaled(design.width()), scaled(design.height())};
}

QRect PixelScale::scaled(const QRect& design)
{
    // Position and size are scaled separately, so the right edge is scaled(x) + scaled(width),
    // which can differ by one from scaled(x + width).
    return {scaled(design.topLeft()), scaled(design.size())};
}

int PixelScale::wholeFactor()
{
    // The factor is text height over 13, rounded. Height 20 gives (20 + 6) / 13 = 2, height 19
    // gives 1, and height 6 rounds to 0, which is raised to 1.
    return std::max(1, mulDiv(1, currentTextHeight, designTextHeight));
}
