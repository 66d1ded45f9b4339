#include "features/chats/ui/background/dot_pattern.h"

#include <QPainter>

namespace veltro {

DotPattern::DotPattern(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void DotPattern::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

QList<QPointF> DotPattern::dotCentres(const QSizeF& box) {
    QList<QPointF> centres;
    int row = 0;
    for (qreal y = kStep / 2; y < box.height(); y += kStep, ++row) {
        const qreal firstX = row % 2 == 0 ? kStep / 2 : kStep;
        for (qreal x = firstX; x < box.width(); x += kStep) centres.append(QPointF(x, y));
    }
    return centres;
}

void DotPattern::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (const QPointF& centre : dotCentres(size())) painter->drawEllipse(centre, kRadius, kRadius);
}

}  // namespace veltro
