#pragma once

#include "features/media/network_picture.h"

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QUrl>

namespace veltro {

// Pictures fetched from a web address and handed out already cut to a circle of the requested
// size (`sourceFor` the address), so that a list of avatars draws
// plain textures, shared through the engine's picture cache, instead of clipping each one.
// `watch` hears how each address answered.
class RoundPictureProvider : public QQuickAsyncImageProvider {
public:
    static inline const QString kName = QStringLiteral("roundpicture");

    explicit RoundPictureProvider(PictureAddressWatch watch = nullptr)
        : m_watch(std::move(watch)) {}

    // The provider's address of a picture; the address travels hex-encoded, so that no part of
    // a signed address is decoded on the way.
    static QUrl sourceFor(const QUrl& picture);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

    // The picture scaled to cover a square of `side` pixels, centred, outside the circle clear.
    static QImage cutToCircle(const QImage& picture, int side);

private:
    PictureAddressWatch m_watch;
};

}  // namespace veltro
