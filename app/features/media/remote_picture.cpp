#include "features/media/remote_picture.h"

#include "features/media/pictures/picture_decoding.h"
#include "features/media/pictures/web_picture_provider.h"

#include <QQuickWindow>
#include <QtMath>

namespace veltro {

RemotePicture::RemotePicture(QObject* parent) : MediaAddress(parent) {
    connect(this, &MediaAddress::changed, this, &RemotePicture::addressChanged);
    // The size the picture is decoded at is set as it is handed on: a reused view is resized
    // (an album's tiles when the next album has other columns) while its new picture waits.
    connect(&m_deferred, &DeferredSource::sourceChanged, this, [this] {
        refreshSourceSize();
        emit sourceChanged();
    });
}

void RemotePicture::setShownIn(QQuickItem* item) {
    if (item == m_shownIn) return;
    for (auto* connection : {&m_widthChanged, &m_heightChanged, &m_windowChanged})
        disconnect(*connection);
    m_shownIn = item;
    m_deferred.setShownIn(item);
    if (item) {
        m_widthChanged =
            connect(item, &QQuickItem::widthChanged, this, &RemotePicture::viewChanged);
        m_heightChanged =
            connect(item, &QQuickItem::heightChanged, this, &RemotePicture::viewChanged);
        m_windowChanged =
            connect(item, &QQuickItem::windowChanged, this, &RemotePicture::viewChanged);
    }
    emit shownInChanged();
    viewChanged();
}

void RemotePicture::setFit(const QString& fit) {
    if (fit == m_fit) return;
    m_fit = fit;
    m_pictureFor.clear();
    emit fitChanged();
    refreshWanted();
}

void RemotePicture::setPreferThumb(bool prefer) {
    if (prefer == m_preferThumb) return;
    m_preferThumb = prefer;
    emit preferThumbChanged();
    emit changed();
}

void RemotePicture::setAttempt(int attempt) {
    if (attempt == m_attempt) return;
    m_attempt = attempt;
    m_pictureFor.clear();
    emit attemptChanged();
    refreshWanted();
}

void RemotePicture::componentComplete() {
    MediaAddress::componentComplete();
    addressChanged();
}

QUrl RemotePicture::chosenUrl() const {
    return m_preferThumb ? pictureUrl() : url();
}

void RemotePicture::addressChanged() {
    m_picture = chosenUrl();
    const bool unavailable =
        !attachmentId().isEmpty() && (failed() || (!loading() && m_picture.isEmpty()));
    if (unavailable != m_unavailable) {
        m_unavailable = unavailable;
        emit unavailableChanged();
    }
    refreshWanted();
}

// A waiting picture gets the view's new size when handed on. A shown one is decoded anew at it
// once the events at hand are through: a reused album tile is resized before it is handed its
// next item, and its last picture would be asked for again at the new size for nothing.
void RemotePicture::viewChanged() {
    refreshWanted();
    if (m_deferred.source().isEmpty() || m_resizeQueued) return;
    m_resizeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resizeQueued = false;
            if (!m_deferred.source().isEmpty()) refreshSourceSize();
        },
        Qt::QueuedConnection);
}

void RemotePicture::refreshWanted() {
    const bool sized = m_shownIn && m_shownIn->width() > 0 && m_shownIn->height() > 0;
    if (m_picture.isEmpty() || !sized) {
        m_deferred.setWanted({});
        return;
    }
    if (m_picture != m_pictureFor) {
        m_pictureFor = m_picture;
        m_wanted = WebPictureProvider::sourceFor(m_picture, pictureFitOf(m_fit), m_attempt);
    }
    m_deferred.setWanted(m_wanted);
}

void RemotePicture::refreshSourceSize() {
    const QQuickWindow* window = m_shownIn ? m_shownIn->window() : nullptr;
    const qreal ratio = window ? window->devicePixelRatio() : 1.0;
    const QSizeF shown = m_shownIn ? m_shownIn->size() : QSizeF();
    const QSize size(qCeil(shown.width() * ratio), qCeil(shown.height() * ratio));
    if (size == m_sourceSize) return;
    m_sourceSize = size;
    emit sourceSizeChanged();
}

}  // namespace veltro
