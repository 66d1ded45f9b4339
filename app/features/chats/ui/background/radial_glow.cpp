#include "features/chats/ui/background/radial_glow.h"

#include <QPainter>
#include <QRadialGradient>

namespace veltro {

RadialGlow::RadialGlow(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void RadialGlow::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void RadialGlow::setRadiusFactor(qreal factor) {
    if (qFuzzyCompare(factor, m_radiusFactor)) return;
    m_radiusFactor = factor;
    emit radiusFactorChanged();
    update();
}

void RadialGlow::paint(QPainter* painter) {
    const qreal radius = qMin(width(), height()) * m_radiusFactor;
    if (radius <= 0) return;
    QRadialGradient glow(QPointF(width() / 2, 0), radius);
    QColor clear = m_color;
    clear.setAlpha(0);
    glow.setColorAt(0, m_color);
    glow.setColorAt(1, clear);
    painter->fillRect(QRectF(0, 0, width(), height()), glow);
}

}  // namespace veltro
