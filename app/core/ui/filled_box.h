#pragma once

#include "core/ui/painted_picture.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

namespace veltro {

// A box of one colour with rounded corners, drawn once as a picture (`FilledBox`). Where its
// opacity changes on every frame (a pulsing placeholder), the software renderer then fades one
// picture with a plain blend, where it fills a Rectangle of changing opacity span by span.
// `inverted` paints the colour outside the rounded box instead, so that what lies under the item
// (a map's tiles) shows with rounded corners on a plain background, without an offscreen layer.
class FilledBox : public PaintedPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY changed)
public:
    explicit FilledBox(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool inverted() const { return m_inverted; }
    void setInverted(bool inverted);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QColor m_color = Qt::white;
    qreal m_radius = 0;
    bool m_inverted = false;
};

}  // namespace veltro
