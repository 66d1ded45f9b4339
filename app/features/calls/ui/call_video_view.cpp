/*
 * Paints the newest frame of a VideoRenderer so that it fills the item, cropping what does not
 * fit. Each `frameChanged` leads to `takeFrame`, which stores the image, reports the needed width
 * back to the renderer and schedules a repaint; `paint` then works from the stored image alone.
 * The width is reported again whenever the item's size, window or pixel ratio changes.
 */
#include "features/calls/ui/call_video_view.h"

#include "features/calls/media/video_renderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

namespace veltro {

CallVideoView::CallVideoView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &CallVideoView::lookChanged, this, [this] { update(); });
}

// Nothing shows the video any more: frames come at the stream's own size again.
CallVideoView::~CallVideoView() {
    if (m_renderer) m_renderer->setShownWidth(0);
}

void CallVideoView::setRenderer(VideoRenderer* renderer) {
    if (m_renderer == renderer) return;
    if (m_renderer) {
        disconnect(m_renderer, nullptr, this, nullptr);
        // The renderer left behind is told that this view no longer needs a width from it.
        m_renderer->setShownWidth(0);
    }
    m_renderer = renderer;
    if (m_renderer) connect(m_renderer, &VideoRenderer::frameChanged, this, &CallVideoView::takeFrame);
    emit rendererChanged();
    // Shows the new renderer's current frame without waiting for the next one; with no renderer it
    // clears the old picture.
    takeFrame();
}

void CallVideoView::takeFrame() {
    m_frame = m_renderer ? m_renderer->frame() : QImage();
    if (!m_frame.isNull()) {
        // Counts only real frames, so an empty image blanks the view without raising the number.
        ++m_framesShown;
        emit framesShownChanged();
    }
    tellShownWidth();
    update();
}

// Wide enough that the frame, its aspect kept, covers the item's height too.
void CallVideoView::tellShownWidth() {
    if (!m_renderer) return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    qreal width = this->width();
    if (!m_frame.isNull() && m_frame.height() > 0)
        width = std::max(width, height() * m_frame.width() / m_frame.height());
    m_renderer->setShownWidth(int(std::ceil(width * ratio)));
}

void CallVideoView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    tellShownWidth();
}

void CallVideoView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // Outside a window the ratio counts as 1, so entering one can change the width in device
    // pixels while the item keeps its size.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) tellShownWidth();
}

// Returns the centred part of the frame that has the target's aspect. A 640x480 frame in a 360x640
// target has scale max(0.5625, 1.333), so 270x480 of it is shown, starting at x = 185.
QRectF CallVideoView::coverSource(QSizeF frameSize, QSizeF target) {
    if (frameSize.isEmpty() || target.isEmpty()) return QRectF(QPointF(0, 0), frameSize);
    const qreal scale = std::max(target.width() / frameSize.width(), target.height() / frameSize.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((frameSize.width() - shown.width()) / 2, (frameSize.height() - shown.height()) / 2),
                  shown);
}

void CallVideoView::paint(QPainter* painter) {
    if (m_frame.isNull()) return;
    const QRectF target = boundingRect();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_radius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(target, m_radius, m_radius);
        painter->setClipPath(rounded);
    }
    if (m_mirrored) {
        // Flipping alone would put the picture left of the item; with the shift first, x lands at
        // width - x.
        painter->translate(target.width(), 0);
        painter->scale(-1, 1);
    }
    painter->drawImage(target, m_frame, coverSource(m_frame.size(), target.size()));
}

}  // namespace veltro
