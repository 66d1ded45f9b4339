#include "features/media/round_picture_provider.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRecursiveMutex>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace veltro {

namespace {

// Without a requested size the picture is cut at its own shorter side, but never larger.
constexpr int kLargestSide = 512;

class RoundPictureResponse;

// What the fetch, which runs on the UI thread and then on the thread pool, shares with the
// response; the response may be gone (the engine shutting down) before the fetch ends.
struct Fetch {
    QRecursiveMutex mutex;
    RoundPictureResponse* response = nullptr;
    bool cancelled = false;

    void finish(const QImage& image, const QString& error);
    bool isCancelled() {
        QMutexLocker lock(&mutex);
        return cancelled || !response;
    }
};

class RoundPictureResponse : public QQuickImageResponse {
public:
    RoundPictureResponse() : m_fetch(std::make_shared<Fetch>()) { m_fetch->response = this; }
    ~RoundPictureResponse() override {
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

void decodeAndCut(const std::shared_ptr<Fetch>& fetch, const QByteArray& bytes, const QSize& requested) {
    QImage picture;
    if (!picture.loadFromData(bytes)) {
        fetch->finish({}, QStringLiteral("not a picture"));
        return;
    }
    int side = qMin(requested.width(), requested.height());
    if (side <= 0) side = qMin(qMin(picture.width(), picture.height()), kLargestSide);
    fetch->finish(RoundPictureProvider::cutToCircle(picture, side), {});
}

}  // namespace

RoundPictureProvider::RoundPictureProvider(QNetworkAccessManager* network) : m_network(network) {}

QUrl RoundPictureProvider::sourceFor(const QUrl& picture) {
    if (picture.isEmpty()) return {};
    return QUrl(QStringLiteral("image://") + kName + QLatin1Char('/') +
                QString::fromLatin1(picture.toEncoded().toHex()));
}

QQuickImageResponse* RoundPictureProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize) {
    auto* response = new RoundPictureResponse();
    const std::shared_ptr<Fetch> fetch = response->fetch();
    const QUrl url = QUrl::fromEncoded(QByteArray::fromHex(id.toLatin1()));
    // Called on the engine's picture thread; the network lives on the UI thread. Even a refusal
    // is delivered later, since the engine listens for `finished` only after this returns.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [network = m_network, fetch, url, requestedSize] {
            if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
            // Only web addresses: the id comes from the server and must not name local files.
            if (!network || !url.isValid() ||
                (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
                return fetch->finish({}, QStringLiteral("no web address"));
            QNetworkReply* reply = network->get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, fetch, requestedSize] {
                reply->deleteLater();
                if (reply->error() != QNetworkReply::NoError)
                    return fetch->finish({}, reply->errorString());
                if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
                QThreadPool::globalInstance()->start(
                    [fetch, bytes = reply->readAll(), requestedSize] {
                        decodeAndCut(fetch, bytes, requestedSize);
                    });
            });
        },
        Qt::QueuedConnection);
    return response;
}

QImage RoundPictureProvider::cutToCircle(const QImage& picture, int side) {
    QImage circle(side, side, QImage::Format_ARGB32_Premultiplied);
    circle.fill(Qt::transparent);
    if (picture.isNull() || side <= 0) return circle;
    const QSize cover = picture.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
    const QImage scaled = picture.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBrush brush(scaled);
    brush.setTransform(QTransform::fromTranslate((side - cover.width()) / 2.0,
                                                 (side - cover.height()) / 2.0));
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return circle;
}

}  // namespace veltro
