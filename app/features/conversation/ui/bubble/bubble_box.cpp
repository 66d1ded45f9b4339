#include "features/conversation/ui/bubble/bubble_box.h"

#include <QPainter>

namespace veltro {

namespace {

constexpr qreal kRadius = 18;
constexpr qreal kTailRadius = 6;
constexpr qreal kPictureRadius = 12;  // the box's corners, less the picture's inset

}  // namespace

QPainterPath bubbleBodyPath(const QRectF& r, bool tail, bool tailRight, const QRectF& hole) {
    const qreal bl = tail && !tailRight ? kTailRadius : kRadius;
    const qreal br = tail && tailRight ? kTailRadius : kRadius;
    QPainterPath path;
    path.moveTo(r.left() + kRadius, r.top());
    path.lineTo(r.right() - kRadius, r.top());
    path.arcTo(r.right() - 2 * kRadius, r.top(), 2 * kRadius, 2 * kRadius, 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(r.left(), r.top() + kRadius);
    path.arcTo(r.left(), r.top(), 2 * kRadius, 2 * kRadius, 180, -90);
    path.closeSubpath();
    if (!hole.isEmpty()) {
        path.addRoundedRect(hole, kPictureRadius, kPictureRadius);
        path.setFillRule(Qt::OddEvenFill);
    }
    return path;
}

// An opaque box hides its shadow everywhere but under the bottom corners, so the shadow is drawn
// in the bottom rows only: blending it costs by its area. The path itself is filled whole: the
// rasterizer runs over all of a path however it is clipped, so filling it in bands costs more,
// and the cuts between bands fell inside pixel rows at fractional pixel ratios. The shadow keeps
// the hole too, moved down with it; drawn whole, that moved hole left a line of shadow along
// the picture's top edge.
void paintBubbleBox(QPainter& p, const QRectF& box, bool tail, bool tailRight, const QColor& fill,
                    const QColor& shadow, const QRectF& hole) {
    const QPainterPath body = bubbleBodyPath(box, tail, tailRight, hole);
    const bool opaque = fill.alpha() == 255 && box.height() > 2 * kRadius;
    if (opaque) {
        p.save();
        p.setClipRect(QRectF(box.left() - 1, box.bottom() - kRadius, box.width() + 2, kRadius + 2),
                      Qt::IntersectClip);
    }
    p.fillPath(body.translated(0, 1), shadow);
    if (opaque) p.restore();
    p.fillPath(body, fill);
}

}  // namespace veltro
