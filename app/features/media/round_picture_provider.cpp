/*
 * Serves web pictures as ready-made circles. The picture's address is hex-encoded into the
 * provider's own, decoded again on request and fetched; the fetched bytes are then decoded near
 * the wanted size and painted as an antialiased ellipse. A failed decode passes its error on and
 * yields a null image.
 */
#include "features/media/round_picture_provider.h"

#include "features/media/pictures/picture_decoding.h"

#include <QPainter>
#include <QUrl>

namespace veltro {

namespace {

// Without a requested size the picture is cut at its own shorter side, but never larger.
constexpr int kLargestSide = 512;

QImage decodeAndCut(const QByteArray& bytes, const QSize& requested, QString& error) {
    // A request that names only one side gives zero or less here and counts as no size.
    int side = qMin(requested.width(), requested.height());
    const QImage picture =
        decodePictureAtSize(bytes, side > 0 ? QSize(side, side) : QSize(kLargestSide, kLargestSide),
                            PictureFit::cover, error);
    if (picture.isNull()) return {};
    // Without a size, a 1000x800 picture is decoded at 640x512 and cut at 512; a 300x200 one is
    // not enlarged and is cut at 200.
    if (side <= 0) side = qMin(picture.width(), picture.height());
    return RoundPictureProvider::cutToCircle(picture, side);
}

}  // namespace

QUrl RoundPictureProvider::sourceFor(const QUrl& picture) {
    if (picture.isEmpty()) return {};
    return QUrl(QStringLiteral("image://") + kName + QLatin1Char('/') +
                QString::fromLatin1(picture.toEncoded().toHex()));
}

QQuickImageResponse* RoundPictureProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize) {
    // Only web addresses are fetched: the id comes from the server and must not name local files.
    const QUrl url = QUrl::fromEncoded(QByteArray::fromHex(id.toLatin1()));
    return fetchNetworkPicture(
        QNetworkRequest(url),
        [requestedSize](const QByteArray& bytes, QString& error) {
            return decodeAndCut(bytes, requestedSize, error);
        },
        m_watch);
}

QImage RoundPictureProvider::cutToCircle(const QImage& picture, int side) {
    QImage circle(side, side, QImage::Format_ARGB32_Premultiplied);
    circle.fill(Qt::transparent);
    if (picture.isNull() || side <= 0) return circle;
    const QSize cover = picture.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
    const QImage scaled = picture.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBrush brush(scaled);
    // Centres the overhang: a 200x100 picture with side 100 keeps its size and moves by -50, so 50
    // pixels are lost left and right.
    brush.setTransform(
        QTransform::fromTranslate((side - cover.width()) / 2.0, (side - cover.height()) / 2.0));
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return circle;
}

}  // namespace veltro
