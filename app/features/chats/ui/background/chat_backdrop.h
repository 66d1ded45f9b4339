#pragma once

#include "core/ui/painted_picture.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

namespace veltro {

// The conversation backdrop as one picture (`ChatBackdrop`), from the back: a vertical gradient
// from `color` to the same colour darkened by 5 %, a soft glow from the top edge in `glowColor`
// (clear at 0.9 of the shorter side), then the dots in `dotColor`. One picture rather than a
// layer for each: every layer the size of the pane is a buffer to fill and to blend on every
// frame. Redrawn only when a colour or the size changes.
class ChatBackdrop : public PaintedPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor dotColor READ dotColor WRITE setDotColor NOTIFY colorsChanged)
public:
    static constexpr qreal kGlowRadiusFactor = 0.9;
    static constexpr qreal kDarkening = 0.05;

    explicit ChatBackdrop(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor glowColor() const { return m_glowColor; }
    void setGlowColor(const QColor& color);
    QColor dotColor() const { return m_dotColor; }
    void setDotColor(const QColor& color);

    // The gradient's bottom colour: `color` with black laid over it at 5 %.
    static QColor darkened(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void colorsChanged();

private:
    void setColour(QColor& member, const QColor& value);

    QColor m_color = Qt::white;
    QColor m_glowColor = QColor(255, 255, 255, 0);
    QColor m_dotColor = Qt::transparent;
};

}  // namespace veltro
