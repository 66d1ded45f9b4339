/*
 * Paints the newest frame of a renderer into a Quick item, cropped to cover it or fitted whole
 * inside it. A frameChanged notice makes the view copy the frame, work out how wide that frame
 * appears on screen and schedule a repaint; paint() then uses only the copy. The width goes back
 * to the renderer whenever the frame, the look, the geometry, the scene or the pixel ratio
 * changes.
 */
#include "features/media/video/video_view.h"

#include "features/media/video/video_renderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

namespace veltro {

VideoView::VideoView(QQuickItem* parent) : PaintedPicture(parent) {
    connect(this, &VideoView::lookChanged, this, [this] {
        tellShownWidth();
        update();
    });
}

// Nothing shows the video any more: frames come at the stream's own size again.
VideoView::~VideoView() {
    if (m_renderer) m_renderer->setShownWidth(0);
}

void VideoView::setRenderer(VideoRenderer* renderer) {
    if (m_renderer == renderer) return;
    if (m_renderer) {
        // The old renderer may go on living and feed another view, so its notices are cut off and
        // its width is reset before the pointer moves on.
        disconnect(m_renderer, nullptr, this, nullptr);
        m_renderer->setShownWidth(0);
    }
    m_renderer = renderer;
    if (m_renderer) connect(m_renderer, &VideoRenderer::frameChanged, this, &VideoView::takeFrame);
    emit rendererChanged();
    // Shows a frame the new renderer already holds without waiting for its next notice; with no
    // renderer it clears the picture.
    takeFrame();
}

void VideoView::takeFrame() {
    m_frame = m_renderer ? m_renderer->frame() : QImage();
    if (!m_frame.isNull()) {
        ++m_framesShown;
        emit framesShownChanged();
    }
    tellShownWidth();
    update();
}

// Covering: wide enough that the frame, its aspect kept, covers the item's height too.
// Containing: narrow enough that it fits the item's height.
void VideoView::tellShownWidth() {
    if (!m_renderer) return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    qreal width = this->width();
    if (!m_frame.isNull() && m_frame.height() > 0) {
        // The width the whole frame would have at the item's height. A 1600x900 frame in a 300x400
        // item gives 400 * 1600 / 900 = 711.1: covering reports 712 at pixel ratio 1, containing
        // reports 300. Before the first frame the item's own width is used.
        const qreal atHeight = height() * m_frame.width() / m_frame.height();
        width = m_contain ? std::min(width, atHeight) : std::max(width, atHeight);
    }
    m_renderer->setShownWidth(int(std::ceil(width * ratio)));
}

void VideoView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    PaintedPicture::geometryChange(newGeometry, oldGeometry);
    tellShownWidth();
}

void VideoView::itemChange(ItemChange change, const ItemChangeData& value) {
    PaintedPicture::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) tellShownWidth();
}

QRectF VideoView::coverSource(QSizeF frameSize, QSizeF target) {
    if (frameSize.isEmpty() || target.isEmpty()) return QRectF(QPointF(0, 0), frameSize);
    // The larger ratio leaves no side uncovered. For a 1600x900 frame and a 300x400 target it is
    // max(0.1875, 0.444) = 0.444, so a 675x900 part is shown, starting 462.5 pixels from the left.
    const qreal scale =
        std::max(target.width() / frameSize.width(), target.height() / frameSize.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(
        QPointF((frameSize.width() - shown.width()) / 2, (frameSize.height() - shown.height()) / 2),
        shown);
}

QRectF VideoView::containTarget(QSizeF frameSize, QSizeF target) {
    if (frameSize.isEmpty() || target.isEmpty()) return QRectF(QPointF(0, 0), target);
    const QSizeF shown = frameSize.scaled(target, Qt::KeepAspectRatio);
    return QRectF(
        QPointF((target.width() - shown.width()) / 2, (target.height() - shown.height()) / 2),
        shown);
}

void VideoView::paint(QPainter* painter) {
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
        // Together these map x to width - x, so the flipped picture lands on the same rectangle.
        painter->translate(target.width(), 0);
        painter->scale(-1, 1);
    }
    if (m_contain) {
        painter->drawImage(containTarget(m_frame.size(), target.size()), m_frame);
    } else {
        painter->drawImage(target, m_frame, coverSource(m_frame.size(), target.size()));
    }
}

}  // namespace veltro
