#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace veltro {

// The arithmetic of a zoomed photo page. A page's transformation only scales (the same on both
// axes) and moves, so a point p of the page is shown at scale * p + offset.
namespace photo_zoom {

inline constexpr qreal kMinScale = 1.0;
inline constexpr qreal kMaxScale = 5.0;
inline constexpr qreal kDoubleTapScale = 2.5;
// Above this the page counts as zoomed (a tween's last steps land near 1, not on it).
inline constexpr qreal kZoomedAbove = 1.01;

// The largest scale on an axis of `transform`.
qreal scaleOf(const QMatrix4x4& transform);
bool isZoomed(const QMatrix4x4& transform);

// Where a double tap leads: back to the fitted size from a zoomed page; else 2.5 times larger
// around `at` (page coordinates), so that the tapped point stays where it was; without a point,
// 2.5 times larger from the top left corner.
QMatrix4x4 doubleTapTarget(const QMatrix4x4& current, std::optional<QPointF> at);

// The picture scaled by `factor` around `at` (a wheel step or a pinch), the scale kept within
// 1..5, then kept covering the page.
QMatrix4x4 zoomedAround(const QMatrix4x4& current, QPointF at, qreal factor, QSizeF page);

// The picture moved by `delta`, as far as it still covers the page.
QMatrix4x4 pannedBy(const QMatrix4x4& current, QPointF delta, QSizeF page);

// The offset limited so that the scaled page still covers the whole page: nothing of the black
// behind shows at an edge while zoomed.
QMatrix4x4 keptCovering(const QMatrix4x4& transform, QSizeF page);

// The step of a tween from `from` to `to` at `t` (0..1), element by element (both only scale and
// move, so the steps do too).
QMatrix4x4 between(const QMatrix4x4& from, const QMatrix4x4& to, qreal t);

// The scale a picture is decoded at: the fitted size until the zoom makes that visibly soft,
// then in steps, so that a zoom gesture re-decodes at most twice.
qreal decodeScaleFor(qreal scale);

}  // namespace photo_zoom
}  // namespace veltro
