#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace veltro {

// A radial glow centred on the middle of the top edge (`RadialGlow`), from `color` to clear at
// `radiusFactor` of the box's shorter side; redrawn only when a property or the size changes.
class RadialGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radiusFactor READ radiusFactor WRITE setRadiusFactor NOTIFY radiusFactorChanged)
public:
    explicit RadialGlow(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radiusFactor() const { return m_radiusFactor; }
    void setRadiusFactor(qreal factor);

    void paint(QPainter* painter) override;

signals:
    void colorChanged();
    void radiusFactorChanged();

private:
    QColor m_color = QColor(255, 255, 255, 0);
    qreal m_radiusFactor = 0.9;
};

}  // namespace veltro
