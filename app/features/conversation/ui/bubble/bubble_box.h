#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace veltro {

// The rounded box of a bubble, its corners all rounded but the tail's (at the bottom, on
// `tailRight`'s side, when `tail`), with a picture's box cut out when `hole` is not empty.
QPainterPath bubbleBodyPath(const QRectF& box, bool tail, bool tailRight, const QRectF& hole = {});

// The bubble's box filled over its soft shadow, a darker copy one pixel below. A picture's box
// is left open (`hole`): the media views lie under the face and show through it.
void paintBubbleBox(QPainter& p, const QRectF& box, bool tail, bool tailRight, const QColor& fill,
                    const QColor& shadow, const QRectF& hole = {});

}  // namespace veltro
