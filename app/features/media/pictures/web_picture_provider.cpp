#include "features/media/pictures/web_picture_provider.h"

#include "features/media/network_picture.h"

#include <QStringList>

namespace veltro {

QUrl WebPictureProvider::sourceFor(const QUrl& picture, PictureFit fit, int attempt) {
    if (picture.isEmpty()) return {};
    // The address travels hex-encoded, so that no part of a signed address is decoded on the way.
    return QUrl(QStringLiteral("image://") + kName + QLatin1Char('/') + pictureFitName(fit) +
                QLatin1Char('/') + QString::number(attempt) + QLatin1Char('/') +
                QString::fromLatin1(picture.toEncoded().toHex()));
}

QQuickImageResponse* WebPictureProvider::requestImageResponse(const QString& id,
                                                              const QSize& requestedSize) {
    const QStringList parts = id.split(QLatin1Char('/'));
    const PictureFit fit = pictureFitOf(parts.value(0));
    // Only web addresses are fetched (`fetchNetworkPicture` refuses the rest).
    const QUrl url = QUrl::fromEncoded(QByteArray::fromHex(parts.value(2).toLatin1()));
    return fetchNetworkPicture(
        QNetworkRequest(url),
        [requestedSize, fit](const QByteArray& bytes, QString& error) {
            return decodePictureAtSize(bytes, requestedSize, fit, error);
        },
        m_watch);
}

}  // namespace veltro
