/*
 * Ties an image answer to the job that fills it, so that either may end first: the job's mutex
 * guards the pointer between them, which the destructor clears.
 */
#include "features/media/pictures/picture_response.h"

#include <QMutexLocker>

namespace veltro {

void PictureJob::finish(const QImage& image, const QString& error) {
    QMutexLocker lock(&mutex);
    // Delivered under the lock, so that another thread cannot delete the answer midway; the mutex
    // is recursive, as a slot of `finished` may cancel on this thread.
    if (response) response->deliver(image, error);
    response = nullptr;
}

bool PictureJob::isCancelled() {
    QMutexLocker lock(&mutex);
    return cancelled || !response;
}

PictureResponse::PictureResponse() : m_job(std::make_shared<PictureJob>()) {
    m_job->response = this;
}

PictureResponse::~PictureResponse() {
    QMutexLocker lock(&m_job->mutex);
    m_job->response = nullptr;
}

void PictureResponse::deliver(const QImage& image, const QString& error) {
    m_image = image;
    m_error = image.isNull() && error.isEmpty() ? QStringLiteral("not a picture") : error;
    emit finished();
}

QQuickTextureFactory* PictureResponse::textureFactory() const {
    return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
}

void PictureResponse::cancel() {
    QMutexLocker lock(&m_job->mutex);
    m_job->cancelled = true;
}

}  // namespace veltro
