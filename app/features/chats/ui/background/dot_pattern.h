#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace veltro {

// The dots of the conversation backdrop (`DotPattern`): rows every 36 pixels from y = 18, the
// even rows at x = 18, 54, ..., the odd ones shifted by half a step. Painted into its own
// texture, which is redrawn only when the colour or the size changes, so that nothing moving
// over it repaints the pattern.
class DotPattern : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    static constexpr qreal kStep = 36;
    static constexpr qreal kRadius = 1.8;

    explicit DotPattern(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The centres of the dots of a box: only those strictly inside it.
    static QList<QPointF> dotCentres(const QSizeF& box);

    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    QColor m_color;
};

}  // namespace veltro
