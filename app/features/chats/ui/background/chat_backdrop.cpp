#include "features/chats/ui/background/chat_backdrop.h"

#include "features/chats/ui/background/dot_pattern.h"
#include "features/chats/ui/background/radial_glow.h"

#include <QLinearGradient>
#include <QPainter>

namespace veltro {

ChatBackdrop::ChatBackdrop(QQuickItem* parent) : PaintedPicture(parent) {
    // The gradient covers every pixel: nothing under the backdrop needs drawing.
    setOpaquePainting(true);
}

void ChatBackdrop::setColour(QColor& member, const QColor& value) {
    if (value == member) return;
    member = value;
    emit colorsChanged();
    update();
}

void ChatBackdrop::setColor(const QColor& color) {
    setColour(m_color, color);
}
void ChatBackdrop::setGlowColor(const QColor& color) {
    setColour(m_glowColor, color);
}
void ChatBackdrop::setDotColor(const QColor& color) {
    setColour(m_dotColor, color);
}

QColor ChatBackdrop::darkened(const QColor& color) {
    const QColor rgb = color.toRgb();
    return QColor::fromRgbF(float(rgb.redF() * (1 - kDarkening)),
                            float(rgb.greenF() * (1 - kDarkening)),
                            float(rgb.blueF() * (1 - kDarkening)), rgb.alphaF());
}

void ChatBackdrop::paint(QPainter* painter) {
    const QSizeF box = size();
    QLinearGradient fade(QPointF(0, 0), QPointF(0, box.height()));
    fade.setColorAt(0, m_color);
    fade.setColorAt(1, darkened(m_color));
    painter->fillRect(QRectF(QPointF(0, 0), box), fade);
    RadialGlow::paint(*painter, box, m_glowColor, kGlowRadiusFactor);
    DotPattern::paint(*painter, box, m_dotColor);
}

}  // namespace veltro
