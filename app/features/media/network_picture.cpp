#include "features/media/network_picture.h"

#include "features/media/picture_network.h"
#include "features/media/pictures/picture_response.h"
#include "platform/web_address.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>

#include <memory>

namespace veltro {

QQuickImageResponse* fetchNetworkPicture(QNetworkRequest request, PictureDecoder decode) {
    auto* response = new PictureResponse();
    const std::shared_ptr<PictureJob> fetch = response->job();
    QNetworkAccessManager* network = pictureNetwork();
    // Sent on the network's own thread. Even a refusal is delivered later, since the engine
    // listens for `finished` only after the provider returns.
    QMetaObject::invokeMethod(
        network,
        [network, fetch, request, decode = std::move(decode)] {
            if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
            if (!platform::isWebAddress(request.url()))
                return fetch->finish({}, QStringLiteral("no web address"));
            QNetworkReply* reply = network->get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, fetch, decode] {
                reply->deleteLater();
                if (reply->error() != QNetworkReply::NoError)
                    return fetch->finish({}, reply->errorString());
                if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
                QThreadPool::globalInstance()->start([fetch, decode, bytes = reply->readAll()] {
                    if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
                    QString error;
                    const QImage picture = decode(bytes, error);
                    fetch->finish(picture, error);
                });
            });
        },
        Qt::QueuedConnection);
    return response;
}

}  // namespace veltro
