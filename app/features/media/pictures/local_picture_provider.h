#pragma once

#include "features/media/pictures/picture_decoding.h"

#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

namespace veltro {

class MediaStorage;

// Pictures of files in the media folder, read through `MediaStorage` and decoded at the size
// they are shown (`sourceFor` a path), both on the thread pool; a path that cannot be read or
// holds no picture ends with an error. The engine's picture cache shares a decoded picture
// among every view of the same file at the same size.
class LocalPictureProvider : public QQuickAsyncImageProvider {
public:
    static inline const QString kName = QStringLiteral("localpicture");

    explicit LocalPictureProvider(std::shared_ptr<MediaStorage> storage);

    // The provider's address of the file at `path`; the path travels hex-encoded, so that no
    // character of it is read as part of an address.
    static QUrl sourceFor(const QString& path, PictureFit fit);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

private:
    std::shared_ptr<MediaStorage> m_storage;
};

}  // namespace veltro
