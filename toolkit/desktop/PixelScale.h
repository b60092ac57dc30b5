#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The window is laid out in pixels for a 96-dpi screen, where the font's text is 13 pixels
// high. On another screen every position and size follows the text height of the font chosen
// for it: n design pixels become n * textHeight / 13, rounded halves away from zero. A window
// holds the scale of the font it is shown in, and its controls read it from there.
class PixelScale {
public:
    static constexpr int designDpi = 96;
    static constexpr int designTextHeight = 13;
    // Beyond the text height of any font at 480 dpi: with it no scaled size of the window comes
    // near the limits of an int.
    static constexpr int largestTextHeight = 16 * designTextHeight;

    // value * numerator / denominator, rounded halves away from zero, held to the range of an
    // int; denominator > 0.
    static int mulDiv(int value, int numerator, int denominator);

    // Held to 1 to largestTextHeight.
    explicit PixelScale(int textHeight = designTextHeight);

    int textHeight() const { return textHeight_; }
    bool isDesignSize() const { return textHeight_ == designTextHeight; }

    int scaled(int designPixels) const;
    QPoint scaled(const QPoint& design) const;
    QSize scaled(const QSize& design) const;
    QRect scaled(const QRect& design) const;

    // The nearest whole factor, at least 1: pictures are enlarged by it, pixel for pixel, so a
    // 16-colour drawing stays crisp.
    int wholeFactor() const;

    // Makes `window` hold this scale for the controls on it.
    void holdOn(QWidget& window) const;
    // The scale the window of `control` holds; the design's where it holds none.
    static PixelScale of(const QWidget& control);

    bool operator==(const PixelScale&) const = default;

private:
    int textHeight_;
};
