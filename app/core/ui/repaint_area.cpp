#include "core/ui/repaint_area.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

namespace veltro {

RepaintArea::RepaintArea(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

QSGNode* RepaintArea::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGRectangleNode*>(oldNode);
    // Other renderers redraw the whole window every frame: nothing to mark there.
    const bool software =
        window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (!software || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createRectangleNode();
        // A clear fill, which the raster engine skips.
        node->setColor(Qt::transparent);
    }
    node->setRect(boundingRect());
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

}  // namespace veltro
