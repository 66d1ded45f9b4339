#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace veltro {

// The dots of the conversation backdrop: rows every 36 pixels from y = 18, the even rows at
// x = 18, 54, ..., the odd ones shifted by half a step.
struct DotPattern {
    static constexpr qreal kStep = 36;
    static constexpr qreal kRadius = 1.8;

    // The centres of the dots of a box: only those strictly inside it.
    static QList<QPointF> dotCentres(const QSizeF& box);
    // The dots of a box in `color`, over what the painter holds.
    static void paint(QPainter& painter, const QSizeF& box, const QColor& color);
    // The same, each dot drawn as an ellipse of its own: what `paint` gives, the slow way.
    static void paintEach(QPainter& painter, const QSizeF& box, const QColor& color);
};

}  // namespace veltro
