#include "features/conversation/ui/bubble/bubble_box.h"

#include <QList>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace veltro {

namespace {

constexpr qreal kRadius = 18;
constexpr qreal kTailRadius = 6;
constexpr qreal kPictureRadius = 12;  // the box's corners, less the picture's inset

struct Rows {
    qreal top = 0, bottom = 0;
};

// The rows in which the body's edges are curved: the box's corners and the hole's, widened to
// whole pixel rows of `toDevice` (a row cut inside would be left half filled from either side).
// Between them every edge is straight. Sorted, merged where they overlap.
QList<Rows> curvedRows(const QRectF& box, const QRectF& hole, const QTransform& toDevice) {
    const auto onPixelRow = [&toDevice](qreal y, qreal (*round)(qreal)) {
        return (round(y * toDevice.m22() + toDevice.dy()) - toDevice.dy()) / toDevice.m22();
    };
    QList<Rows> rows{{box.top(), box.top() + kRadius}, {box.bottom() - kRadius, box.bottom()}};
    if (!hole.isEmpty()) {
        rows.append({hole.top(), hole.top() + kPictureRadius});
        rows.append({hole.bottom() - kPictureRadius, hole.bottom()});
    }
    std::sort(rows.begin(), rows.end(), [](const Rows& a, const Rows& b) { return a.top < b.top; });
    QList<Rows> merged;
    for (Rows r : rows) {
        r.top = onPixelRow(r.top, std::floor);
        r.bottom = onPixelRow(r.bottom, std::ceil);
        if (!merged.isEmpty() && r.top <= merged.last().bottom)
            merged.last().bottom = std::max(merged.last().bottom, r.bottom);
        else
            merged.append(r);
    }
    return merged;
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

// Filling a rounded path costs by its area, and a new bubble is painted for every row a list
// scrolls in. An opaque box hides its shadow everywhere but under the bottom corners, so the
// shadow is drawn in the bottom rows only; and only the rows where an edge curves take the
// path, the others are plain rectangles: the box's width, less the hole in the hole's rows. The
// shadow keeps the hole too, moved down with it; drawn whole, that moved hole left a line of
// shadow along the picture's top edge.
void paintBubbleBox(QPainter& p, const QRectF& box, bool tail, bool tailRight, const QColor& fill,
                    const QColor& shadow, const QRectF& hole) {
    const QPainterPath body = bubbleBodyPath(box, tail, tailRight, hole);
    const QTransform toDevice = p.deviceTransform();
    if (fill.alpha() < 255 || box.height() <= 2 * kRadius || toDevice.type() > QTransform::TxScale ||
        toDevice.m22() <= 0) {
        p.fillPath(body.translated(0, 1), shadow);
        p.fillPath(body, fill);
        return;
    }
    const auto within = [&p](qreal top, qreal bottom, const auto& draw) {
        p.save();
        p.setClipRect(QRectF(-1e4, top, 2e4, bottom - top), Qt::IntersectClip);
        draw();
        p.restore();
    };
    within(box.bottom() - kRadius, box.bottom() + 1, [&] { p.fillPath(body.translated(0, 1), shadow); });
    const auto straight = [&](qreal top, qreal bottom) {
        if (bottom <= top) return;
        if (!hole.isEmpty() && top >= hole.top() && bottom <= hole.bottom()) {
            p.fillRect(QRectF(box.left(), top, hole.left() - box.left(), bottom - top), fill);
            p.fillRect(QRectF(hole.right(), top, box.right() - hole.right(), bottom - top), fill);
        } else {
            p.fillRect(QRectF(box.left(), top, box.width(), bottom - top), fill);
        }
    };
    qreal from = box.top();
    for (const Rows& curved : curvedRows(box, hole, toDevice)) {
        straight(from, curved.top);
        within(curved.top, curved.bottom, [&] { p.fillPath(body, fill); });
        from = curved.bottom;
    }
    straight(from, box.bottom());
}

}  // namespace veltro
