#include "features/chats/ui/background/dot_pattern.h"

#include <QPainter>

namespace veltro {

QList<QPointF> DotPattern::dotCentres(const QSizeF& box) {
    QList<QPointF> centres;
    int row = 0;
    for (qreal y = kStep / 2; y < box.height(); y += kStep, ++row) {
        const qreal firstX = row % 2 == 0 ? kStep / 2 : kStep;
        for (qreal x = firstX; x < box.width(); x += kStep) centres.append(QPointF(x, y));
    }
    return centres;
}

void DotPattern::paint(QPainter& painter, const QSizeF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF& centre : dotCentres(box)) painter.drawEllipse(centre, kRadius, kRadius);
    painter.restore();
}

}  // namespace veltro
