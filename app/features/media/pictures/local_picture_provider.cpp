/*
 * Serves local files as pictures through addresses that carry a fit name and a path. sourceFor
 * builds such an address and requestImageResponse takes it apart, returning an unfinished response
 * at once. The work then passes through the UI thread's queue to a pool thread, which reads the
 * file, decodes it and reports through the shared PictureJob. Each early exit there also calls
 * finish, as the response would otherwise stay open.
 */
#include "features/media/pictures/local_picture_provider.h"

#include "features/media/media_storage.h"
#include "features/media/pictures/picture_response.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QThreadPool>

#include <exception>
#include <optional>

namespace veltro {

namespace {

// Without bytes, error says why. An empty file still has bytes, of length zero, and goes on to the
// decoder.
struct ReadOutcome {
    std::optional<QByteArray> bytes;
    QString error;
};

// The storage's read, its failure caught: a waited task that throws would never return.
QCoro::Task<ReadOutcome> readQuietly(std::shared_ptr<MediaStorage> storage, QString path) {
    try {
        QCoro::Task<QByteArray> reading = storage->read(path);
        QByteArray bytes = co_await std::move(reading);
        co_return ReadOutcome{std::move(bytes), {}};
    } catch (const std::exception& e) {
        co_return ReadOutcome{std::nullopt, QString::fromUtf8(e.what())};
    } catch (...) {
        co_return ReadOutcome{std::nullopt, QStringLiteral("cannot read the file")};
    }
}

}  // namespace

LocalPictureProvider::LocalPictureProvider(std::shared_ptr<MediaStorage> storage)
    : m_storage(std::move(storage)) {}

// The path "/a.jpg" ends the address as 2f612e6a7067. Hex digits hold no slash, so the one after
// the fit name stays the divider.
QUrl LocalPictureProvider::sourceFor(const QString& path, PictureFit fit) {
    if (path.isEmpty()) return {};
    return QUrl(QStringLiteral("image://") + kName + QLatin1Char('/') + pictureFitName(fit) +
                QLatin1Char('/') + QString::fromLatin1(path.toUtf8().toHex()));
}

QQuickImageResponse* LocalPictureProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize) {
    auto* response = new PictureResponse();
    const std::shared_ptr<PictureJob> job = response->job();
    // The engine hands over the id without scheme and provider name. If it has no slash, the index
    // is -1 and the whole id is taken both as fit name and as hex.
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const PictureFit fit = pictureFitOf(id.left(slash));
    const QString path = QString::fromUtf8(QByteArray::fromHex(id.mid(slash + 1).toLatin1()));
    // Captured in place of this, so the queued work keeps the storage alive even if the provider
    // is gone.
    std::shared_ptr<MediaStorage> storage = m_storage;
    // Started from the UI thread's queue: the engine listens for the answer only once this
    // returns, and the answer must not come before.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [job, storage, path, requestedSize, fit] {
            // The UI thread only hands the job on; waitFor below holds up a pool thread until the
            // read ends.
            QThreadPool::globalInstance()->start([job, storage, path, requestedSize, fit] {
                if (job->isCancelled()) return job->finish({}, QStringLiteral("cancelled"));
                if (!storage || path.isEmpty()) return job->finish({}, QStringLiteral("no file"));
                const ReadOutcome read = QCoro::waitFor(readQuietly(storage, path));
                if (!read.bytes) return job->finish({}, read.error);
                // Asked again because a cancel during the read goes unnoticed until here, and
                // decoding would be wasted work.
                if (job->isCancelled()) return job->finish({}, QStringLiteral("cancelled"));
                QString error;
                const QImage picture = decodePictureAtSize(*read.bytes, requestedSize, fit, error);
                job->finish(picture, error);
            });
        },
        Qt::QueuedConnection);
    return response;
}

}  // namespace veltro
