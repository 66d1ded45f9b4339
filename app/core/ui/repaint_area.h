#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace veltro {

// Draws nothing, but tells the renderer its whole area changed each time `repaint` is called.
// The software renderer redraws only the union of what moved; under a scrolling list of
// bubbles of every width that union is a ragged region, and a picture behind it (the chat
// backdrop) drawn through a ragged clip takes the raster engine's slow path, split across
// threads, on every frame. Laid over such a list and repainted on every scroll, the area to
// redraw is one rectangle, which the backdrop fills with a plain copy. Only the software
// renderer draws in parts; under any other, the item has no node.
class RepaintArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit RepaintArea(QQuickItem* parent = nullptr);

    Q_INVOKABLE void repaint() { update(); }

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
};

}  // namespace veltro
