/*
 * Fills what lies between the item's box and a rounded rectangle inscribed in it with one colour,
 * and asks for a repaint when the colour or radius changes.
 */
#include "features/conversation/ui/location/corner_mask.h"

#include <QPainter>
#include <QPainterPath>

namespace veltro {

CornerMask::CornerMask(QQuickItem* parent) : PaintedPicture(parent) {
    setAntialiasing(true);
}

void CornerMask::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit changed();
    update();
}

void CornerMask::setRadius(qreal radius) {
    // The comparison is relative, so a change from 0 to any other radius counts.
    if (qFuzzyCompare(radius, m_radius)) return;
    m_radius = radius;
    emit changed();
    update();
}

void CornerMask::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    QPainterPath outside;
    outside.addRect(box);
    QPainterPath inside;
    inside.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    // Only the four corners remain after the subtraction; with a radius of 0 nothing does.
    painter->fillPath(outside.subtracted(inside), m_color);
}

}  // namespace veltro
