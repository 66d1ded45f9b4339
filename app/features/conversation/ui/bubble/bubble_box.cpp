#include "features/conversation/ui/bubble/bubble_box.h"

#include <QPainter>

#include <algorithm>

namespace veltro {

namespace {

constexpr qreal kRadius = 18;
constexpr qreal kTailRadius = 6;
constexpr qreal kPictureRadius = 12;  // the box's corners, less the picture's inset

// The body's rows from `from` down, as a path of their own: the box's bottom corners and the
// bottom of the hole. Empty when the hole's top corners reach into those rows.
QPainterPath bottomRowsPath(const QRectF& r, bool tail, bool tailRight, const QRectF& hole, qreal from) {
    const qreal bl = tail && !tailRight ? kTailRadius : kRadius;
    const qreal br = tail && tailRight ? kTailRadius : kRadius;
    const qreal holeTop = std::max(from, hole.top());
    const bool holeInRows = !hole.isEmpty() && hole.bottom() > from;
    if (holeInRows && holeTop > hole.bottom() - kPictureRadius) return {};
    QPainterPath path;
    path.moveTo(r.left(), from);
    path.lineTo(r.left(), r.bottom() - bl);
    path.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 180, 90);
    path.lineTo(r.right() - br, r.bottom());
    path.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 270, 90);
    path.lineTo(r.right(), from);
    path.closeSubpath();
    if (holeInRows) {
        constexpr qreal d = 2 * kPictureRadius;
        path.moveTo(hole.left(), holeTop);
        path.lineTo(hole.left(), hole.bottom() - kPictureRadius);
        path.arcTo(hole.left(), hole.bottom() - d, d, d, 180, 90);
        path.lineTo(hole.right() - kPictureRadius, hole.bottom());
        path.arcTo(hole.right() - d, hole.bottom() - d, d, d, 270, 90);
        path.lineTo(hole.right(), holeTop);
        path.closeSubpath();
        path.setFillRule(Qt::OddEvenFill);
    }
    return path;
}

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

// An opaque box hides its shadow everywhere but under the bottom corners, so the shadow is only
// its bottom rows, made as a path of their own: the rasterizer runs over all of a path however it
// is clipped. The body is filled whole for the same reason (filled in bands it cost more, and
// the cuts between bands fell inside pixel rows at fractional pixel ratios). The shadow keeps
// the hole too, moved down with it; drawn whole, that moved hole left a line of shadow along
// the picture's top edge.
void paintBubbleBox(QPainter& p, const QRectF& box, bool tail, bool tailRight, const QColor& fill,
                    const QColor& shadow, const QRectF& hole) {
    const QPainterPath body = bubbleBodyPath(box, tail, tailRight, hole);
    QPainterPath shadowed;
    if (fill.alpha() == 255 && box.height() > 2 * kRadius)
        shadowed = bottomRowsPath(box, tail, tailRight, hole, box.bottom() - kRadius);
    p.fillPath((shadowed.isEmpty() ? body : shadowed).translated(0, 1), shadow);
    p.fillPath(body, fill);
}

}  // namespace veltro
