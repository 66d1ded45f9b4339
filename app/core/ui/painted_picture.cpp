/*
 * Paints an item into an image and shows that image through a scene graph node. An update leads to
 * updatePaintNode, which calls the subclass's paint on a fresh image, makes a texture of it and
 * puts it in the node. The node is kept between redraws, the texture is not.
 */
#include "core/ui/painted_picture.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtMath>

namespace veltro {

PaintedPicture::PaintedPicture(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

void PaintedPicture::setOpaquePainting(bool opaque, const QColor& fill) {
    if (opaque == m_opaque && fill == m_fill) return;
    m_opaque = opaque;
    m_fill = fill;
    update();
}

void PaintedPicture::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // The pixel count depends on the ratio, so the old picture would be shown scaled.
    if (change == ItemDevicePixelRatioHasChanged) update();
}

QSGNode* PaintedPicture::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    QQuickWindow* shownIn = window();
    const qreal ratio = shownIn ? shownIn->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that a part of a pixel still has room: a width of 10.5 at ratio 1.5 is 15.75,
    // so 16 pixels.
    const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
    if (!shownIn || pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    const auto format = m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    QQuickWindow::CreateTextureOptions options;
    if (m_opaque) options |= QQuickWindow::TextureIsOpaque;
    QSGTexture* texture = nullptr;
    {
        // Ours only until the texture takes it, so that the texture needs no copy of its own.
        QImage picture(pixels, format);
        // Set before the painter starts, so that paint works in the item's units, not in pixels.
        picture.setDevicePixelRatio(ratio);
        picture.fill(m_opaque ? m_fill : QColor(Qt::transparent));
        QPainter painter(&picture);
        if (antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
        paint(&painter);
        painter.end();
        texture = shownIn->createTextureFromImage(picture, options);
    }
    if (!texture) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = shownIn->createImageNode();
        // The node frees its old texture when it gets a new one; otherwise every redraw would
        // leave one behind.
        node->setOwnsTexture(true);
    }
    node->setTexture(texture);
    node->setRect(boundingRect());
    // The source is measured in texture pixels, the target rectangle above in the item's units.
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
    // Shown at its own pixel size: nothing to filter, and a filtered picture keeps the software
    // renderer off its plain copy.
    node->setFiltering(QSGTexture::Nearest);
    return node;
}

}  // namespace veltro
