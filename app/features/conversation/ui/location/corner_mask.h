#pragma once

#include "core/ui/painted_picture.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace veltro {

// Paints `color` outside a rounded rectangle filling the item, so that what lies under it (the
// map's tiles) shows with rounded corners on a plain background, without an offscreen layer.
class CornerMask : public PaintedPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
public:
    explicit CornerMask(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QColor m_color;
    qreal m_radius = 0;
};

}  // namespace veltro
