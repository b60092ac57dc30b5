#include "platform/PixelScale.h"

#include <algorithm>
#include <cstdint>

namespace {
int currentTextHeight = PixelScale::designTextHeight;
}

int PixelScale::mulDiv(int value, int numerator, int denominator)
{
    const std::int64_t product = std::int64_t {value} * numerator;
    const std::int64_t half = denominator / 2;
    return static_cast<int>(
        product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

void PixelScale::setTextHeight(int pixels)
{
    currentTextHeight = pixels;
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
    return {scaled(design.topLeft()), scaled(design.size())};
}

int PixelScale::wholeFactor()
{
    return std::max(1, mulDiv(1, currentTextHeight, designTextHeight));
}
