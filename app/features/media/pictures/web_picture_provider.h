#pragma once

#include "features/media/network_picture.h"
#include "features/media/pictures/picture_decoding.h"

#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QUrl>

namespace veltro {

// Pictures at a web address (the signed addresses of attachments, a link preview's picture),
// fetched by a plain GET through `fetchNetworkPicture` and decoded at the size they are shown
// (`sourceFor` the address). `attempt` only makes a retried picture a new one for the engine's
// picture cache. `watch` hears how each address answered.
class WebPictureProvider : public QQuickAsyncImageProvider {
public:
    static inline const QString kName = QStringLiteral("webpicture");

    explicit WebPictureProvider(PictureAddressWatch watch = nullptr) : m_watch(std::move(watch)) {}

    static QUrl sourceFor(const QUrl& picture, PictureFit fit, int attempt = 0);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

private:
    PictureAddressWatch m_watch;
};

}  // namespace veltro
