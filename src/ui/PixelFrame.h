#pragma once
// One-pixel frames and dotted lines drawn as filled pixels rather than with a pen. A pen one
// pixel wide is centred on its line, so on a screen of device pixel ratio 2
// or 3 it lands half a window pixel off and covers only part of the pixel
// the window's picture puts it on; filled rectangles scale exactly.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace fnk::ui {

/// Fills the outermost pixels of r (its left and right columns, its top
/// and bottom rows) with colour.
inline void DrawPixelFrame(QPainter& painter, const QRect& r, const QColor& colour)
{
    if (r.isEmpty())
        return;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

/// A dotted line one pixel wide, every other pixel set, starting with the
/// pixel at from, running right (horizontal) or down for length pixels.
inline void DrawDottedLine(QPainter& painter, QPoint from, int length, Qt::Orientation direction, const QColor& colour)
{
    const QPoint step = direction == Qt::Horizontal ? QPoint(2, 0) : QPoint(0, 2);
    for (int i = 0; i < length; i += 2, from += step)
        painter.fillRect(QRect(from, QSize(1, 1)), colour);
}

} // namespace fnk::ui
