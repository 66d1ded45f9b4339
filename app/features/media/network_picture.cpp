#include "features/media/network_picture.h"

#include "features/media/picture_network.h"
#include "features/media/pictures/picture_response.h"
#include "platform/web_address.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace veltro {

namespace {

constexpr qint64 kUnreadBytesLimit = 1024 * 1024;

// One picture's download on the picture network's thread, ended at the first limit it meets.
struct Download {
    QUrl address;
    QNetworkReply* reply = nullptr;
    std::shared_ptr<PictureJob> job;
    PictureDecoder decode;
    PictureAddressWatch watch;
    qint64 maxBytes = 0;
    QByteArray bytes;
    bool over = false;
};

void giveUp(const std::shared_ptr<Download>& download, const QString& why) {
    if (download->over) return;
    download->over = true;
    download->bytes.clear();
    download->job->finish({}, why);
    // Emits `finished`, which the download no longer heeds.
    download->reply->abort();
    download->reply->deleteLater();
}

void takeBytes(const std::shared_ptr<Download>& download) {
    if (download->over) return;
    if (download->job->isCancelled()) return giveUp(download, QStringLiteral("cancelled"));
    // Never more than one byte past the cap, however much has arrived.
    download->bytes += download->reply->read(download->maxBytes + 1 - download->bytes.size());
    if (download->bytes.size() > download->maxBytes)
        giveUp(download, QStringLiteral("the picture is too large"));
}

void checkToldSize(const std::shared_ptr<Download>& download) {
    const QVariant told = download->reply->header(QNetworkRequest::ContentLengthHeader);
    if (told.isValid() && told.toLongLong() > download->maxBytes)
        giveUp(download, QStringLiteral("the picture is too large"));
}

void decodeOnPool(const std::shared_ptr<Download>& download) {
    QThreadPool::globalInstance()->start([job = download->job, decode = download->decode,
                                          watch = download->watch, address = download->address,
                                          bytes = std::move(download->bytes)] {
        if (job->isCancelled()) return job->finish({}, QStringLiteral("cancelled"));
        QString error;
        const QImage picture = decode(bytes, error);
        if (!picture.isNull() && watch) watch(address, false);
        job->finish(picture, error);
    });
}

void finishDownload(const std::shared_ptr<Download>& download) {
    if (download->over) return;
    QNetworkReply* reply = download->reply;
    if (reply->error() != QNetworkReply::NoError) {
        download->over = true;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (download->watch && (status == 403 || status == 404))
            download->watch(download->address, true);
        return download->job->finish({}, reply->errorString());
    }
    takeBytes(download);
    if (download->over) return;
    download->over = true;
    reply->deleteLater();
    decodeOnPool(download);
}

void startDownload(QNetworkAccessManager* network, QNetworkRequest request,
                   std::shared_ptr<PictureJob> job, PictureDecoder decode,
                   PictureAddressWatch watch, PictureFetchLimits limits) {
    // A server that goes quiet is given up by the network itself.
    request.setTransferTimeout(int(limits.maxSilence.count()));
    auto download = std::make_shared<Download>();
    download->address = request.url();
    download->job = std::move(job);
    download->decode = std::move(decode);
    download->watch = std::move(watch);
    download->maxBytes = limits.maxBytes;
    download->reply = network->get(request);
    QNetworkReply* reply = download->reply;
    // The network stops reading the socket while this much waits unread, so what a server
    // pours in cannot pile up ahead of the cap, however busy this thread is.
    reply->setReadBufferSize(kUnreadBytesLimit);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [download] { checkToldSize(download); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [download] { takeBytes(download); });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [download] { finishDownload(download); });
    QTimer::singleShot(limits.maxTime, reply, [download] {
        giveUp(download, QStringLiteral("the picture took too long"));
    });
}

}  // namespace

QQuickImageResponse* fetchNetworkPicture(QNetworkRequest request, PictureDecoder decode,
                                         PictureAddressWatch watch, PictureFetchLimits limits) {
    auto* response = new PictureResponse();
    const std::shared_ptr<PictureJob> fetch = response->job();
    QNetworkAccessManager* network = pictureNetwork();
    // Sent on the network's own thread. Even a refusal is delivered later, since the engine
    // listens for `finished` only after the provider returns.
    QMetaObject::invokeMethod(
        network,
        [network, fetch, request, decode = std::move(decode), watch = std::move(watch), limits] {
            if (fetch->isCancelled()) return fetch->finish({}, QStringLiteral("cancelled"));
            if (!platform::isWebAddress(request.url()))
                return fetch->finish({}, QStringLiteral("no web address"));
            startDownload(network, request, fetch, decode, watch, limits);
        },
        Qt::QueuedConnection);
    return response;
}

}  // namespace veltro
