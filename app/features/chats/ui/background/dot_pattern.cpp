#include "features/chats/ui/background/dot_pattern.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>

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

namespace {
// A dot's picture in device pixels, its centre `phase` (each part in [0, 1)) right and below the
// middle of a `side` pixels square. Drawn at the same scale as the dots it stands for, so that
// its outline is cut into the same pixels.
QImage dotStamp(int side, QPointF phase, qreal scale, const QColor& color) {
    QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.scale(scale, scale);
    painter.drawEllipse((QPointF(side / 2, side / 2) + phase) / scale, DotPattern::kRadius,
                        DotPattern::kRadius);
    return stamp;
}
}  // namespace

void DotPattern::paintEach(QPainter& painter, const QSizeF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF& centre : dotCentres(box)) painter.drawEllipse(centre, kRadius, kRadius);
    painter.restore();
}

void DotPattern::paint(QPainter& painter, const QSizeF& box, const QColor& color) {
    // Logical to device pixels, the picture's pixel ratio included.
    const QTransform toDevice = painter.deviceTransform();
    // Stamped only where the painter scales evenly and unmirrored (a picture's pixel ratio).
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() ||
        toDevice.m11() <= 0) {
        paintEach(painter, box, color);
        return;
    }
    // Each dot is a copy of one antialiased dot drawn once for each place within a pixel that the
    // centres fall on (one or two), which gives the same pixels as drawing every dot at a
    // fraction of the cost: a window's backdrop has hundreds.
    const qreal scale = toDevice.m11();
    const int side = int(std::ceil(2 * kRadius * scale)) + 4;
    constexpr int kPhaseSteps = 1024;
    QHash<QPoint, QImage> stamps;
    painter.save();
    // Drawn in device pixels: the stamps are copied pixel for pixel.
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    for (const QPointF& centre : dotCentres(box)) {
        const QPointF device = toDevice.map(centre);
        const QPoint pixel(int(std::floor(device.x())), int(std::floor(device.y())));
        const QPointF phase = device - QPointF(pixel);
        const QPoint phaseKey = (phase * kPhaseSteps).toPoint();
        auto stamp = stamps.find(phaseKey);
        if (stamp == stamps.end())
            stamp = stamps.insert(phaseKey, dotStamp(side, phase, scale, color));
        painter.drawImage(pixel - QPoint(side / 2, side / 2), *stamp);
    }
    painter.restore();
}

}  // namespace veltro
