/*
 * Connects a progress ring to the shared upload progress of one client message id. Each change of
 * the id, and completion under QML, runs watch(), which drops the old progress object and takes
 * the new one from the provider. The getters read it live.
 */
#include "features/conversation/ui/media/upload_progress_watch.h"

#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/upload_progress.h"
#include "features/conversation/ui/media/media_bubble_values.h"

namespace veltro {

UploadProgressWatch::UploadProgressWatch(ChatsProviders* chats, QObject* parent)
    : QObject(parent), m_chats(chats) {}

UploadProgressWatch::~UploadProgressWatch() = default;

void UploadProgressWatch::classBegin() {
    // Holds watch() back until QML has assigned the initial properties.
    m_complete = false;
    if (!m_chats) m_chats = ChatsProviders::forObject(this);
}

void UploadProgressWatch::componentComplete() {
    m_complete = true;
    watch();
}

void UploadProgressWatch::setClientMsgId(const QString& clientMsgId) {
    if (clientMsgId == m_clientMsgId) return;
    m_clientMsgId = clientMsgId;
    emit clientMsgIdChanged();
    watch();
}

void UploadProgressWatch::watch() {
    if (!m_complete) return;
    // The old progress object may have other holders, so releasing it alone would not stop its
    // signals.
    disconnect(m_progressChanged);
    m_progress.reset();
    if (m_chats && !m_clientMsgId.isEmpty()) {
        m_progress = m_chats->uploadProgress(m_clientMsgId);
        m_progressChanged = connect(m_progress.get(), &UploadProgress::changed, this,
                                    &UploadProgressWatch::changed);
    }
    // Announced even when nothing is watched, so a ring leaves its old fraction.
    emit changed();
}

bool UploadProgressWatch::determinate() const {
    return m_progress && shownUploadFraction(m_progress->fraction()).has_value();
}

double UploadProgressWatch::fraction() const {
    const std::optional<double> shown =
        m_progress ? shownUploadFraction(m_progress->fraction()) : std::nullopt;
    // The 0 has no meaning of its own; determinate() says whether the fraction counts.
    return shown.value_or(0);
}

}  // namespace veltro
