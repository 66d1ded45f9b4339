#include "core/ui/repaint_area.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace veltro {

RepaintArea::RepaintArea(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

QSGNode* RepaintArea::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGRectangleNode*>(oldNode);
    if (!window() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createRectangleNode();
        // A clear fill: the raster engine skips it, and it blends over nothing elsewhere.
        node->setColor(Qt::transparent);
    }
    node->setRect(boundingRect());
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

}  // namespace veltro
