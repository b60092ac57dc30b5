/*
 * Paints the two-line bevelled edges of classic controls with QPainter. drawEdge draws one
 * light/dark outline per pixel of line width. The panel and button stack two of these outlines and
 * fill what is left inside.
 */
#include "platform/ClassicDrawing.h"

#include <QPainter>
#include <QPalette>

void ClassicDrawing::drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
    const QColor& bottomRight, int lineWidth)
{
    // Each pass draws one outline, moved one pixel further in; with lineWidth 2 the outline is two
    // pixels thick.
    for (int inset = 0; inset < lineWidth; ++inset) {
        const QRect r = rect.adjusted(inset, inset, -inset, -inset);
        painter.setPen(topLeft);
        // The top-left lines stop one pixel short, so the bottom-left and top-right corner pixels
        // take the bottom-right colour. QRect's right() and bottom() are inclusive.
        painter.drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
        painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        painter.setPen(bottomRight);
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.right(), r.top());
    }
}

QRect ClassicDrawing::drawSunkenPanel(
    QPainter& painter, const QRect& rect, const QPalette& palette, int lineWidth)
{
    drawEdge(
        painter, rect, palette.color(QPalette::Dark), palette.color(QPalette::Light), lineWidth);
    // With lineWidth 1, a 100×20 rect gets its outer edge, an inner edge on the 98×18 rect, and a
    // base-coloured fill of 96×16, which is returned.
    const QRect inner = rect.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    drawEdge(painter, inner, palette.color(QPalette::Shadow), palette.color(QPalette::Midlight),
        lineWidth);
    const QRect inside = inner.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    painter.fillRect(inside, palette.base());
    return inside;
}

void ClassicDrawing::drawRaisedButton(
    QPainter& painter, const QRect& rect, const QPalette& palette, int lineWidth)
{
    // The raised order is the reverse of the sunken one: light above and left, shadow below and
    // right.
    drawEdge(
        painter, rect, palette.color(QPalette::Light), palette.color(QPalette::Shadow), lineWidth);
    const QRect inner = rect.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    drawEdge(painter, inner, palette.color(QPalette::Midlight), palette.color(QPalette::Dark),
        lineWidth);
    painter.fillRect(
        inner.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth), palette.button());
}
