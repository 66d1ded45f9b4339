#include "features/media/network_picture.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickImageResponse>
#include <QRecursiveMutex>
#include <QThreadPool>

#include <memory>

namespace veltro {

namespace {

class NetworkPictureResponse;

// What the fetch, which runs on the UI thread and then on the thread pool, shares with the
// response; the response may be gone (the engine shutting down) before the fetch ends.
struct Fetch {
    QRecursiveMutex mutex;
    NetworkPictureResponse* response = nullptr;
    bool cancelled = false;

    void finish(const QImage& image, const QString& error);
    bool isCancelled() {
        QMutexLocker lock(&mutex);
        return cancelled || !response;
    }
};

class NetworkPictureResponse : public QQuickImageResponse {
public:
    NetworkPictureResponse() : m_fetch(std::make_shared<Fetch>()) { m_fetch->response = this; }
    ~NetworkPictureResponse() override {
        QMutexLocker lock(&m_fetch->mutex);
        m_fetch->response = nullptr;
    }

    std::shared_ptr<Fetch> fetch() const { return m_fetch; }

    void deliver(const QImage& image, const QString& error) {
        m_image = image;
        m_error = error;
        emit finished();
    }
    QQuickTextureFactory* textureFactory() const override {
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override {
        QMutexLocker lock(&m_fetch->mutex);
        m_fetch->cancelled = true;
    }

private:
    std::shared_ptr<Fetch> m_fetch;
    QImage m_image;
    QString m_error;
};

void Fetch::finish(const QImage& image, const QString& error) {
    QMutexLocker lock(&mutex);
    if (response) response->deliver(image, error);
    response = nullptr;
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

QQuickImageResponse* fetchNetworkPicture(QPointer<QNetworkAccessManager> network,
                                         QNetworkRequest request, PictureDecoder decode) {
    auto* response = new NetworkPictureResponse();
    const std::shared_ptr<Fetch> fetch = response->fetch();
    // The network lives on the UI thread. Even a refusal is delivered later, since the engine
    // listens for `finished` only after the provider returns.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [network, fetch, request, decode = std::move(decode)] {
            if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
            if (!network || !isWebAddress(request.url()))
                return fetch->finish({}, QStringLiteral("no web address"));
            QNetworkReply* reply = network->get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, fetch, decode] {
                reply->deleteLater();
                if (reply->error() != QNetworkReply::NoError)
                    return fetch->finish({}, reply->errorString());
                if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
                QThreadPool::globalInstance()->start([fetch, decode, bytes = reply->readAll()] {
                    QString error;
                    const QImage picture = decode(bytes, error);
                    fetch->finish(picture, picture.isNull() && error.isEmpty()
                                               ? QStringLiteral("not a picture")
                                               : error);
                });
            });
        },
        Qt::QueuedConnection);
    return response;
}

}  // namespace veltro
