/*
 * Turns the taps, wheel steps, pinches and drags on one page into a single transformation. Every
 * change of it goes through setTransform, which stores it and then derives the zoomed flag and the
 * decode scale, so that the three agree once it returns. Animated gestures set two end matrices
 * and let one 0..1 animation blend them; direct gestures stop that animation first, or its next
 * step would overwrite their result. A single-shot timer holds back the first tap until it is
 * known whether a second one follows.
 */
#include "features/conversation/ui/gallery/photo_zoom_state.h"

#include "features/conversation/ui/gallery/photo_zoom.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace veltro {

PhotoZoomState::PhotoZoomState(PhotoZoomSettings settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(int(m_settings.animation.count()));
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        setTransform(photo_zoom::between(m_animationFrom, m_animationTo, t.toReal()));
    });
    connect(&m_animation, &QAbstractAnimation::stateChanged, this,
            &PhotoZoomState::animatingChanged);

    // The platform's interval is read once, here, so a later change of that setting does not reach
    // this object.
    const int interval = m_settings.doubleTapInterval.count() > 0
                             ? int(m_settings.doubleTapInterval.count())
                             : QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_singleTapTimer.setSingleShot(true);
    m_singleTapTimer.setInterval(interval);
    connect(&m_singleTapTimer, &QTimer::timeout, this, &PhotoZoomState::singleTap);
}

void PhotoZoomState::setPageSize(QSizeF size) {
    if (size == m_pageSize) return;
    m_pageSize = size;
    emit pageSizeChanged();
    // A resized page keeps its zoom but never shows the black behind the picture.
    if (m_zoomed && !animating()) setTransform(photo_zoom::keptCovering(m_transform, m_pageSize));
}

void PhotoZoomState::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    emit activeChanged();
    if (m_active) return;
    // A page left while zoomed is back at its fitted size when it is shown again.
    m_singleTapTimer.stop();
    // Stopped before the reset, or a running tween would carry on and zoom the hidden page again.
    // The default matrix set next is the identity, which also brings the decode scale back to 1.
    m_animation.stop();
    setTransform({});
}

qreal PhotoZoomState::scale() const {
    return photo_zoom::scaleOf(m_transform);
}

void PhotoZoomState::tap(QPointF point) {
    // A running timer means that an earlier tap is still undecided. Stopping it drops that tap, so
    // a double tap never also closes the gallery. With an interval of 400 ms, taps at 0 and 250 ms
    // make a double tap, while taps at 0 and 600 ms are two single ones.
    if (m_singleTapTimer.isActive()) {
        m_singleTapTimer.stop();
        doubleTap(std::optional<QPointF>(point));
        return;
    }
    m_singleTapTimer.start();
}

void PhotoZoomState::singleTap() {
    if (m_zoomed) {
        resetZoom();
        return;
    }
    emit closeRequested();
}

void PhotoZoomState::doubleTap(QPointF point) {
    doubleTap(std::optional<QPointF>(point));
}

void PhotoZoomState::doubleTap(std::optional<QPointF> point) {
    animateTo(photo_zoom::doubleTapTarget(m_transform, point));
}

void PhotoZoomState::resetZoom() {
    animateTo({});
}

void PhotoZoomState::zoomAt(QPointF point, qreal factor) {
    // A factor of zero or less would collapse or mirror the picture, and an empty page gives
    // nothing to cover.
    if (factor <= 0.0 || m_pageSize.isEmpty()) return;
    m_animation.stop();
    setTransform(photo_zoom::zoomedAround(m_transform, point, factor, m_pageSize));
}

void PhotoZoomState::panBy(QPointF delta) {
    if (!m_zoomed || m_pageSize.isEmpty()) return;
    m_animation.stop();
    setTransform(photo_zoom::pannedBy(m_transform, delta, m_pageSize));
}

void PhotoZoomState::animateTo(const QMatrix4x4& target) {
    m_animation.stop();
    // Starts from what is shown now, even in the middle of an earlier tween, so an interrupted
    // zoom turns round without a jump.
    m_animationFrom = m_transform;
    m_animationTo = target;
    if (m_animation.duration() <= 0) {
        setTransform(target);
        return;
    }
    m_animation.start();
}

void PhotoZoomState::setTransform(const QMatrix4x4& transform) {
    if (transform == m_transform) return;
    m_transform = transform;
    // Emitted before the zoomed flag and the decode scale are brought up to date: a directly
    // connected slot that reads them here still gets the previous values.
    emit transformChanged();
    const bool zoomed = photo_zoom::isZoomed(m_transform);
    if (zoomed != m_zoomed) {
        m_zoomed = zoomed;
        emit zoomedChanged();
    }
    const qreal decodeScale = photo_zoom::decodeScaleFor(scale());
    // Decode sharper as the zoom grows, but never drop a sharper decode on the way back out
    // unless the page returned to its fitted size.
    const qreal wanted = m_zoomed ? std::max(decodeScale, m_decodeScale) : 1.0;
    if (wanted != m_decodeScale) {
        m_decodeScale = wanted;
        emit decodeScaleChanged();
    }
}

}  // namespace veltro
