/*
 * Computes the transforms of a zoomable photo page for double tap, pinch, pan and the animation
 * between them. A transform is a uniform scale and an offset, so a point p lands on scale * p +
 * offset; most functions read these two from the matrix and build a new one. Pinch and pan end in
 * keptCovering(), which limits the offset.
 */
#include "features/conversation/ui/gallery/photo_zoom.h"

#include <algorithm>
#include <cmath>

namespace veltro::photo_zoom {

namespace {
QMatrix4x4 scaleAndOffset(qreal scale, QPointF offset) {
    QMatrix4x4 m;
    // QMatrix4x4 multiplies on the right, so translating first leaves the offset unscaled.
    m.translate(float(offset.x()), float(offset.y()));
    m.scale(float(scale), float(scale), 1.0f);
    return m;
}
QPointF offsetOf(const QMatrix4x4& m) {
    return {m(0, 3), m(1, 3)};
}
}  // namespace

qreal scaleOf(const QMatrix4x4& transform) {
    return std::max(std::abs(qreal(transform(0, 0))), std::abs(qreal(transform(1, 1))));
}

bool isZoomed(const QMatrix4x4& transform) {
    return scaleOf(transform) > kZoomedAbove;
}

QMatrix4x4 doubleTapTarget(const QMatrix4x4& current, std::optional<QPointF> at) {
    // The default matrix is the identity, so a double tap on a zoomed page goes back to the whole
    // page.
    if (isZoomed(current)) return {};
    // Moved by -1.5 p, then scaled by 2.5: p lands on 2.5 p - 1.5 p = p.
    const QPointF offset = at ? *at * -(kDoubleTapScale - 1.0) : QPointF();
    return scaleAndOffset(kDoubleTapScale, offset);
}

QMatrix4x4 zoomedAround(const QMatrix4x4& current, QPointF at, qreal factor, QSizeF page) {
    const qreal scale = scaleOf(current);
    // Clamped before the offset is computed, so at a limit target / scale is 1 and the offset
    // stays put too.
    const qreal target = std::clamp(scale * factor, kMinScale, kMaxScale);
    // The point under `at` stays under it: at = target * p + offset', p = (at - offset) / scale.
    const QPointF offset = at - (at - offsetOf(current)) * (target / scale);
    return keptCovering(scaleAndOffset(target, offset), page);
}

QMatrix4x4 pannedBy(const QMatrix4x4& current, QPointF delta, QSizeF page) {
    return keptCovering(scaleAndOffset(scaleOf(current), offsetOf(current) + delta), page);
}

QMatrix4x4 keptCovering(const QMatrix4x4& transform, QSizeF page) {
    const qreal scale = scaleOf(transform);
    const QPointF offset = offsetOf(transform);
    // At scale 2 a page 400 wide spans 800, so its offset may run from -400 to 0. Below scale 1
    // the bound would turn positive; min() holds it at 0, as std::clamp needs low <= high.
    const qreal minX = std::min(0.0, page.width() * (1.0 - scale));
    const qreal minY = std::min(0.0, page.height() * (1.0 - scale));
    return scaleAndOffset(scale,
                          {std::clamp(offset.x(), minX, 0.0), std::clamp(offset.y(), minY, 0.0)});
}

QMatrix4x4 between(const QMatrix4x4& from, const QMatrix4x4& to, qreal t) {
    QMatrix4x4 step;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            step(row, column) =
                float(from(row, column) + (to(row, column) - from(row, column)) * t);
    return step;
}

qreal decodeScaleFor(qreal scale) {
    if (scale <= 1.25) return 1.0;
    if (scale <= kDoubleTapScale) return kDoubleTapScale;
    return kMaxScale;
}

}  // namespace veltro::photo_zoom
