#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>

class QPainter;

namespace veltro {

// An item that draws itself with a QPainter (`paint`) into a picture the scene graph shows as an
// image. Unlike QQuickPaintedItem, each redraw paints a fresh picture that is handed over
// whole: the software renderer's painted node clears its pixmap, copies it away from the
// texture that shares it and clears it again before every paint, and lists paint a new picture
// for every row that scrolls in. Redrawn when `update` is called and when the size (the scene
// graph asks for a new node then) or the device pixel ratio changes.
class PaintedPicture : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit PaintedPicture(QQuickItem* parent = nullptr);

    // Draws the item in its own coordinates, on the render thread while the GUI thread waits:
    // it may read the item but must not change it or emit signals.
    virtual void paint(QPainter* painter) = 0;

    // An opaque picture covers every pixel itself: it starts filled with `fill` instead of
    // transparent, and is shown without blending.
    void setOpaquePainting(bool opaque, const QColor& fill = Qt::white);

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool m_opaque = false;
    QColor m_fill = Qt::white;
};

}  // namespace veltro
