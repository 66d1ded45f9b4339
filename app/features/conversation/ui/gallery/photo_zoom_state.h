#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QVariantAnimation>

#include <chrono>
#include <optional>

namespace veltro {

struct PhotoZoomSettings {
    std::chrono::milliseconds animation{200};
    // Two taps closer together than this are a double tap; a single tap waits this long.
    // Zero: the platform's double-click interval.
    std::chrono::milliseconds doubleTapInterval{0};
};

// The zoom and pan of one photo page of the gallery: the transformation the picture is drawn
// with, the double tap that zooms 2.5 times around the tapped point (or back), the single tap
// that resets a zoomed page or asks to close the gallery, the wheel or pinch zoom and the pan
// of a zoomed page, and the reset when the page stops being the current one.
class PhotoZoomState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
    // The page is the one the pager shows.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QMatrix4x4 transform READ transform NOTIFY transformChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY transformChanged)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY zoomedChanged)
    // The scale to decode the picture at (1 while not zoomed in far).
    Q_PROPERTY(qreal decodeScale READ decodeScale NOTIFY decodeScaleChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
public:
    explicit PhotoZoomState(PhotoZoomSettings settings = {}, QObject* parent = nullptr);
    // QML makes it without settings.
    explicit PhotoZoomState(QObject* parent) : PhotoZoomState(PhotoZoomSettings{}, parent) {}

    QSizeF pageSize() const { return m_pageSize; }
    void setPageSize(QSizeF size);
    bool active() const { return m_active; }
    void setActive(bool active);
    QMatrix4x4 transform() const { return m_transform; }
    qreal scale() const;
    bool zoomed() const { return m_zoomed; }
    qreal decodeScale() const { return m_decodeScale; }
    bool animating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // A tap went down and up at `point` (page coordinates): the second within the double-tap
    // interval makes a double tap there, else the single tap is handled once the interval passed.
    Q_INVOKABLE void tap(QPointF point);
    // The gestures themselves (also for a caller that tells taps apart on its own).
    Q_INVOKABLE void singleTap();
    Q_INVOKABLE void doubleTap(QPointF point);
    void doubleTap(std::optional<QPointF> point);
    // Back to the fitted size, animated.
    Q_INVOKABLE void resetZoom();
    // A wheel step or a pinch: scaled by `factor` around `point`, at once.
    Q_INVOKABLE void zoomAt(QPointF point, qreal factor);
    // A drag of the zoomed picture; nothing while not zoomed.
    Q_INVOKABLE void panBy(QPointF delta);

signals:
    void pageSizeChanged();
    void activeChanged();
    void transformChanged();
    void zoomedChanged();
    void decodeScaleChanged();
    void animatingChanged();
    // A single tap on the page while not zoomed: the gallery closes.
    void closeRequested();

private:
    void animateTo(const QMatrix4x4& target);
    void setTransform(const QMatrix4x4& transform);

    PhotoZoomSettings m_settings;
    QSizeF m_pageSize;
    bool m_active = false;
    QMatrix4x4 m_transform;
    bool m_zoomed = false;
    qreal m_decodeScale = 1.0;
    QVariantAnimation m_animation;
    QMatrix4x4 m_animationFrom;
    QMatrix4x4 m_animationTo;
    QTimer m_singleTapTimer;
};

}  // namespace veltro
