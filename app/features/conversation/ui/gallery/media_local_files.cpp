/*
 * Looks up the local paths of one media item through the chat providers and passes the answer on
 * to the view. Each changed id calls lookUp(), which does nothing before componentComplete(), so
 * the ids QML assigns at creation cause one look-up instead of two. The getters read through
 * m_value on each call and store no paths of their own.
 */
#include "features/conversation/ui/gallery/media_local_files.h"

#include "features/chats/providers/chats_providers.h"

namespace veltro {

MediaLocalFiles::MediaLocalFiles(ChatsProviders* chats, QObject* parent)
    : QObject(parent), m_chats(chats) {}

void MediaLocalFiles::setAttachmentId(const QString& id) {
    if (id == m_attachmentId) return;
    m_attachmentId = id;
    emit keyChanged();
    lookUp();
}

void MediaLocalFiles::setClientMsgId(const QString& id) {
    if (id == m_clientMsgId) return;
    m_clientMsgId = id;
    emit keyChanged();
    lookUp();
}

void MediaLocalFiles::componentComplete() {
    m_complete = true;
    if (!m_chats) m_chats = ChatsProviders::forObject(this);
    lookUp();
}

void MediaLocalFiles::lookUp() {
    if (!m_complete) return;
    // The old value may live on in other views; still connected, it would go on firing changed for
    // an item this object no longer stands for.
    disconnect(m_valueChanged);
    m_value.reset();
    if (m_chats && (!m_attachmentId.isEmpty() || !m_clientMsgId.isEmpty())) {
        MediaPathsKey key;
        if (!m_attachmentId.isEmpty()) key.attachmentId = m_attachmentId;
        if (!m_clientMsgId.isEmpty()) key.clientMsgId = m_clientMsgId;
        m_value = m_chats->localMediaPaths(key);
        m_valueChanged =
            connect(m_value.get(), &AsyncState::changed, this, &MediaLocalFiles::changed);
    }
    emit changed();
}

const MediaLocalPaths* MediaLocalFiles::paths() const {
    // Null covers three cases alike: no look-up was made, no value has come yet, or the answer
    // holds no paths.
    const std::optional<MediaLocalPaths>* found = m_value ? m_value->value() : nullptr;
    return found && found->has_value() ? &**found : nullptr;
}

bool MediaLocalFiles::answered() const {
    // Without a key there is nothing to look for: that is an answer too.
    return !m_value || !m_value->isLoading();
}

QString MediaLocalFiles::localPath() const {
    const MediaLocalPaths* found = paths();
    return found ? found->localPath.value_or(QString()) : QString();
}

QString MediaLocalFiles::thumbPath() const {
    const MediaLocalPaths* found = paths();
    return found ? found->thumbPath.value_or(QString()) : QString();
}

}  // namespace veltro
