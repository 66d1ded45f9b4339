#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace veltro {

// A radial glow centred on the middle of the top edge, from `color` to clear at `radiusFactor`
// of the box's shorter side.
struct RadialGlow {
    // Over what the painter holds.
    static void paint(QPainter& painter, const QSizeF& box, const QColor& color,
                      qreal radiusFactor);
};

}  // namespace veltro
