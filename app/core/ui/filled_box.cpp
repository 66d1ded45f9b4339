/*
 * Paints a box, or its corners when inverted, in one colour; a setter that changes a value asks
 * for a new picture, which the base class makes by calling paint.
 */
#include "core/ui/filled_box.h"

#include <QPainter>
#include <QPainterPath>

namespace veltro {

FilledBox::FilledBox(QQuickItem* parent) : PaintedPicture(parent) {
    setAntialiasing(true);
}

void FilledBox::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit changed();
    update();
}

void FilledBox::setRadius(qreal radius) {
    // Against a radius of 0, qFuzzyCompare finds nothing but 0 equal, so a tiny radius still
    // counts as a change.
    if (qFuzzyCompare(radius, m_radius)) return;
    m_radius = radius;
    emit changed();
    update();
}

void FilledBox::setInverted(bool inverted) {
    if (inverted == m_inverted) return;
    m_inverted = inverted;
    emit changed();
    update();
}

void FilledBox::paint(QPainter* painter) {
    const QRectF box = boundingRect();
    // A square box needs no path: a path is rasterised edge by edge, a rectangle is a plain fill.
    if (m_radius <= 0 && !m_inverted) {
        painter->fillRect(box, m_color);
        return;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(box, m_radius, m_radius);
    if (!m_inverted) {
        painter->fillPath(rounded, m_color);
        return;
    }
    // The box minus the rounded box leaves the four corners; at radius 0 the two are equal and
    // nothing is painted.
    QPainterPath outside;
    outside.addRect(box);
    painter->fillPath(outside.subtracted(rounded), m_color);
}

}  // namespace veltro
