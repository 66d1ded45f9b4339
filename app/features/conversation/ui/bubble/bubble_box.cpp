#include "features/conversation/ui/bubble/bubble_box.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace veltro {

namespace {

constexpr qreal kRadius = 18;
constexpr qreal kTailRadius = 6;
constexpr qreal kPictureRadius = 12;  // the box's corners, less the picture's inset

// The body's rows from `from` down, as a path of their own: the box's bottom corners and the
// bottom of the hole. Empty when the hole's top corners reach into those rows.
QPainterPath bottomRowsPath(const QRectF& r, bool tail, bool tailRight, const QRectF& hole,
                            qreal from) {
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

// The body's rows down to `to`, as a path of their own: the box's top corners and the top of
// the hole. Empty unless the hole's top corners lie within those rows and its bottom below them.
QPainterPath topRowsPath(const QRectF& r, const QRectF& hole, qreal to) {
    const bool holeInRows = !hole.isEmpty() && hole.top() < to;
    if (holeInRows && (hole.top() + kPictureRadius > to || hole.bottom() - kPictureRadius < to))
        return {};
    constexpr qreal D = 2 * kRadius;
    QPainterPath path;
    path.moveTo(r.left(), to);
    path.lineTo(r.left(), r.top() + kRadius);
    path.arcTo(r.left(), r.top(), D, D, 180, -90);
    path.lineTo(r.right() - kRadius, r.top());
    path.arcTo(r.right() - D, r.top(), D, D, 90, -90);
    path.lineTo(r.right(), to);
    path.closeSubpath();
    if (holeInRows) {
        constexpr qreal d = 2 * kPictureRadius;
        path.moveTo(hole.left(), to);
        path.lineTo(hole.left(), hole.top() + kPictureRadius);
        path.arcTo(hole.left(), hole.top(), d, d, 180, -90);
        path.lineTo(hole.right() - kPictureRadius, hole.top());
        path.arcTo(hole.right() - d, hole.top(), d, d, 90, -90);
        path.lineTo(hole.right(), to);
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

// Filling a path costs by all of its rows, however it is clipped, and a new bubble is painted
// for every row a list scrolls in. So an opaque box hides its shadow everywhere but under the
// bottom corners, and the shadow is made of the bottom rows alone; and where the rows between
// the corners are straight (a picture reaching into both corners' rows, or none), the body is
// its top and bottom rows as paths of their own and plain rectangles between, cut on whole
// device pixel rows (a cut inside a row would leave it half filled from either side). Other
// bodies are filled whole. The shadow keeps the hole too, moved down with it; drawn whole, that
// moved hole left a line of shadow along the picture's top edge.
void paintBubbleBox(QPainter& p, const QRectF& box, bool tail, bool tailRight, const QColor& fill,
                    const QColor& shadow, const QRectF& hole) {
    const QTransform toDevice = p.deviceTransform();
    const bool opaque = fill.alpha() == 255 && box.height() > 2 * kRadius;
    const bool scaled = toDevice.type() <= QTransform::TxScale && toDevice.m22() > 0;
    const auto onPixelRow = [&toDevice](qreal y, qreal (*round)(qreal)) {
        return (round(y * toDevice.m22() + toDevice.dy()) - toDevice.dy()) / toDevice.m22();
    };
    // The shadow's rows start where, moved down a pixel, their top edge lies on a device pixel
    // row: inside a row, the edge of the outline and the edge of the picture's box would leave
    // a faint line of shadow across the picture.
    const qreal shadowFrom =
        scaled ? onPixelRow(box.bottom() - kRadius + 1, std::floor) - 1 : box.bottom() - kRadius;
    if (opaque && scaled) {
        const qreal to = onPixelRow(box.top() + kRadius, std::ceil);
        const qreal from = onPixelRow(box.bottom() - kRadius, std::floor);
        const bool straightBetween = hole.isEmpty() || (hole.top() < to && hole.bottom() > from);
        const QPainterPath top = straightBetween ? topRowsPath(box, hole, to) : QPainterPath();
        const QPainterPath bottom =
            straightBetween ? bottomRowsPath(box, tail, tailRight, hole, from) : QPainterPath();
        if (from > to && !top.isEmpty() && !bottom.isEmpty()) {
            p.fillPath(bottomRowsPath(box, tail, tailRight, hole, shadowFrom).translated(0, 1),
                       shadow);
            p.fillPath(top, fill);
            const QRectF middle(box.left(), to, box.width(), from - to);
            if (!hole.isEmpty()) {
                p.fillRect(QRectF(middle.left(), to, hole.left() - middle.left(), middle.height()),
                           fill);
                p.fillRect(QRectF(hole.right(), to, middle.right() - hole.right(), middle.height()),
                           fill);
            } else {
                p.fillRect(middle, fill);
            }
            p.fillPath(bottom, fill);
            return;
        }
    }
    const QPainterPath body = bubbleBodyPath(box, tail, tailRight, hole);
    QPainterPath shadowed;
    if (opaque) shadowed = bottomRowsPath(box, tail, tailRight, hole, shadowFrom);
    p.fillPath((shadowed.isEmpty() ? body : shadowed).translated(0, 1), shadow);
    p.fillPath(body, fill);
}

}  // namespace veltro
