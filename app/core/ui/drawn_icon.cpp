#include "core/ui/drawn_icon.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace veltro {

namespace {
// Only plain icon names reach the resources.
QString pictureOf(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
    if (!plain.match(name).hasMatch()) return {};
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    return QFile::exists(path) ? path : QString();
}
}  // namespace

DrawnIcon::DrawnIcon(QQuickItem* parent) : PaintedPicture(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, false);
}

DrawnIcon::~DrawnIcon() = default;

void DrawnIcon::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    const QString path = pictureOf(name);
    m_picture = path.isEmpty() ? nullptr : std::make_unique<QSvgRenderer>(path);
    if (m_picture && !m_picture->isValid()) m_picture.reset();
    // Most icons are glyphs: their items never get contents. Once set, the flag stays, and a
    // later name without a picture paints a clear picture.
    if (m_picture) setFlag(ItemHasContents);
    emit nameChanged();
    update();
}

void DrawnIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void DrawnIcon::paint(QPainter* painter) {
    if (!m_picture) return;
    const QRectF box = boundingRect();
    m_picture->render(painter, box);
    // The picture is the icon's shape alone: every pixel it covered takes the colour.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(box, m_color);
}

}  // namespace veltro
