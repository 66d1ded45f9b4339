/*
 * Follows the shared address value of one attachment and derives the view's properties from it.
 * resolve is the single place that picks the value: it runs on completion, on a new id and when
 * the providers reset their user data. Until a value has arrived the getters give empty addresses.
 */
#include "features/media/media_address.h"

#include "features/media/round_picture_provider.h"

namespace veltro {

MediaAddress::MediaAddress(QObject* parent) : QObject(parent) {}

void MediaAddress::setAttachmentId(const QString& attachmentId) {
    if (attachmentId == m_attachmentId) return;
    m_attachmentId = attachmentId;
    // The new id's state first: a binding woken by the id reads its address, not the last one's.
    resolve();
    emit attachmentIdChanged();
}

void MediaAddress::componentComplete() {
    m_complete = true;
    m_providers = MediaProviders::forObject(this);
    if (m_providers) {
        m_reset =
            connect(m_providers, &MediaProviders::userDataReset, this, &MediaAddress::resolve);
    }
    resolve();
}

void MediaAddress::resolve() {
    // An id set during QML creation waits here; componentComplete finds the providers and resolves
    // it.
    if (!m_complete) return;
    // The old value may live on for other views of that attachment, so its signal must be cut
    // before this object lets go of it.
    disconnect(m_valueChanged);
    m_value.reset();
    if (m_providers && !m_attachmentId.isEmpty()) {
        m_value = m_providers->mediaUrls(m_attachmentId);
        m_valueChanged = connect(m_value.get(), &AsyncState::changed, this, &MediaAddress::changed);
    }
    emit changed();
}

void MediaAddress::retry() {
    if (m_providers && !m_attachmentId.isEmpty()) m_providers->invalidateMediaUrls(m_attachmentId);
}

QUrl MediaAddress::url() const {
    const MediaUrls* urls = m_value ? m_value->value() : nullptr;
    return urls ? QUrl(urls->url) : QUrl();
}

QUrl MediaAddress::thumbUrl() const {
    const MediaUrls* urls = m_value ? m_value->value() : nullptr;
    return urls && urls->thumbUrl ? QUrl(*urls->thumbUrl) : QUrl();
}

QUrl MediaAddress::pictureUrl() const {
    // Empty also while nothing has arrived, in which case url() is empty too.
    const QUrl thumb = thumbUrl();
    return thumb.isEmpty() ? url() : thumb;
}

QUrl MediaAddress::roundPictureUrl() const {
    return RoundPictureProvider::sourceFor(pictureUrl());
}

bool MediaAddress::loading() const {
    return m_value && m_value->isLoading();
}

bool MediaAddress::failed() const {
    return m_value && m_value->hasError();
}

}  // namespace veltro
