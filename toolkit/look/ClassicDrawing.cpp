/*
 * Draws classic 3-D bevels from one-pixel lines repeated inward lineWidth times. drawEdge is the
 * primitive; drawBevel stacks two edges and fills the face. The sunken panel and the raised button
 * differ only in colour roles and face brush.
 */
#include "look/ClassicDrawing.h"

#include <QPainter>
#include <QPalette>

#include <array>

void ClassicDrawing::drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
    const QColor& bottomRight, int lineWidth)
{
    // Each pass draws a one-pixel ring one pixel further in.
    for (int inset = 0; inset < lineWidth; ++inset) {
        const QRect r = rect.adjusted(inset, inset, -inset, -inset);
        painter.setPen(topLeft);
        // The top-left lines stop one pixel short of the bottom-left and top-right corners, which
        // the bottom-right colour then takes.
        painter.drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
        painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        painter.setPen(bottomRight);
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.right(), r.top());
    }
}

namespace {

// Two edges, one inside the other, and the face within them; returns the face.
QRect drawBevel(QPainter& painter, const QRect& rect, const QPalette& palette,
    std::array<QPalette::ColorRole, 4> outerThenInner, const QBrush& face, int lineWidth)
{
    const QRect inner = rect.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    ClassicDrawing::drawEdge(painter, rect, palette.color(outerThenInner[0]),
        palette.color(outerThenInner[1]), lineWidth);
    ClassicDrawing::drawEdge(painter, inner, palette.color(outerThenInner[2]),
        palette.color(outerThenInner[3]), lineWidth);
    // The face lies 2 * lineWidth in on every side: at width 2, a 20 by 20 rect leaves a 12 by 12
    // face.
    const QRect inside = inner.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    painter.fillRect(inside, face);
    return inside;
}

} // namespace

QRect ClassicDrawing::drawSunkenPanel(
    QPainter& painter, const QRect& rect, const QPalette& palette, int lineWidth)
{
    return drawBevel(painter, rect, palette,
        {QPalette::Dark, QPalette::Light, QPalette::Shadow, QPalette::Midlight}, palette.base(),
        lineWidth);
}

void ClassicDrawing::drawRaisedButton(
    QPainter& painter, const QRect& rect, const QPalette& palette, int lineWidth)
{
    drawBevel(painter, rect, palette,
        {QPalette::Light, QPalette::Shadow, QPalette::Midlight, QPalette::Dark}, palette.button(),
        lineWidth);
}
