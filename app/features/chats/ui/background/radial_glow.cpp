#include "features/chats/ui/background/radial_glow.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace veltro {

namespace {
// The glow changes too slowly for its pixels to tell: it is worked out on a grid this many
// times coarser and stretched smoothly, which spares a gradient over every pixel of a window.
constexpr qreal kCoarseness = 8;
}  // namespace

void RadialGlow::paint(QPainter& painter, const QSizeF& box, const QColor& color,
                       qreal radiusFactor) {
    const qreal radius = qMin(box.width(), box.height()) * radiusFactor;
    if (radius <= 0) return;
    const QSize coarse(int(std::ceil(box.width() / kCoarseness)),
                       int(std::ceil(box.height() / kCoarseness)));
    QImage glow(coarse, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        QPainter coarsePainter(&glow);
        QRadialGradient gradient(QPointF(box.width() / 2, 0) / kCoarseness, radius / kCoarseness);
        QColor clear = color;
        clear.setAlpha(0);
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, clear);
        coarsePainter.fillRect(QRectF(QPointF(0, 0), QSizeF(coarse)), gradient);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(coarse) * kCoarseness), glow);
    painter.restore();
}

}  // namespace veltro
