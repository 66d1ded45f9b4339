/*
 * Draws a count badge over a PNG icon in memory: the bytes are decoded, painted on a transparent
 * square canvas with QPainter and encoded as PNG again. The badge measures derive from the base
 * width, so the badge scales with the icon. The functions share no state; the caller passes the
 * base bytes in.
 */
#include "core/desktop/tray_icon_renderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <stdexcept>

namespace veltro {

namespace {
constexpr QRgb kBadgeColor = 0xFFE53935;
}

QString trayBadgeLabel(int count) {
    return count < 10 ? QString::number(count) : QStringLiteral("9+");
}

QByteArray renderTrayIcon(const QByteArray& basePng, int count) {
    if (count < 1) return basePng;
    QImage base;
    if (!base.loadFromData(basePng) || base.isNull())
        throw std::runtime_error("the tray base icon is not a readable image");
    const int s = base.width();
    // For a base 100 pixels wide, r is 32 and the centre lies at 72.8, so the circle reaches 104.8
    // and its outermost 4.8 pixels are cut off by the canvas edge.
    const double r = 0.32 * s;
    const double cx = s - 0.85 * r;
    const double cy = cx;

    QImage canvas(s, s, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The block ends the painter before the canvas is encoded below, so painting is finished
        // when save reads the image.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.drawImage(0, 0, base);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kBadgeColor));
        painter.drawEllipse(QPointF(cx, cy), r, r);

        QFont font(QStringLiteral("Inter"));
        font.setWeight(QFont::Bold);
        // setPixelSize needs a positive size; a base 1 pixel wide would otherwise round 0.368 down
        // to 0.
        font.setPixelSize(qMax(1, qRound(1.15 * r)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        const double boxWidth = 3 * r;
        const double boxHeight = QFontMetricsF(font).height();
        painter.drawText(QRectF(cx - boxWidth / 2, cy - boxHeight / 2, boxWidth, boxHeight),
                         Qt::AlignCenter, trayBadgeLabel(count));
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding falls back to the icon without a badge instead of throwing.
    if (!canvas.save(&buffer, "PNG") || png.isEmpty()) return basePng;
    return png;
}

QByteArray loadTrayBaseIcon() {
    const QString path = QStringLiteral(":/assets/tray/tray_icon.png");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    return file.readAll();
}

}  // namespace veltro
