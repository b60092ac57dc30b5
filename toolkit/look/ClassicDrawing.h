#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QPalette;

// The classic 3-D edges with lines of any width, so that a window scaled for the screen keeps
// the look of its 96-dpi self; at width 1 they are Qt's qDrawWinPanel and qDrawWinButton.
namespace ClassicDrawing {

// A pair of lines around rect: topLeft along the top and left, bottomRight along the bottom
// and right (which also takes the two far corners), each lineWidth pixels thick.
void drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
    const QColor& bottomRight, int lineWidth);

// The sunken edge of an entry field, filled with the base colour; returns the inside.
QRect drawSunkenPanel(QPainter& painter, const QRect& rect, const QPalette& palette, int lineWidth);

// The raised edge of a push button, filled with the button colour.
void drawRaisedButton(QPainter& painter, const QRect& rect, const QPalette& palette, int lineWidth);

} // namespace ClassicDrawing
