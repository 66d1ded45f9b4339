#include "features/media/video/video_renderer.h"

#include <QMutexLocker>

namespace veltro {

void VideoRenderer::attach() {
    if (m_hasStream) return;
    m_hasStream = true;
    emit streamChanged();
}

void VideoRenderer::detach() {
    {
        const QMutexLocker lock(&m_mutex);
        m_frame = {};
    }
    if (m_hasStream) {
        m_hasStream = false;
        emit streamChanged();
    }
    emit frameChanged();
}

QImage VideoRenderer::frame() const {
    const QMutexLocker lock(&m_mutex);
    return m_frame;
}

void VideoRenderer::present(const QImage& frame) {
    {
        const QMutexLocker lock(&m_mutex);
        m_frame = frame;
    }
    // One notice on the way at a time: a view that falls behind skips to the newest frame.
    if (!m_announcing.exchange(true))
        QMetaObject::invokeMethod(this, &VideoRenderer::announce, Qt::QueuedConnection);
}

void VideoRenderer::announce() {
    m_announcing.store(false);
    emit frameChanged();
}

}  // namespace veltro
