#include "features/chats/providers/upload_progress.h"

#include "features/chats/data/sync_service.h"

namespace veltro {

UploadProgress::UploadProgress(QString clientMsgId, QObject* parent)
    : QObject(parent), m_clientMsgId(std::move(clientMsgId)) {}

void UploadProgress::follow(const std::shared_ptr<SyncService>& service) {
    disconnect(m_subscription);
    if (!service) return;
    m_subscription = connect(service.get(), &SyncService::uploadProgress, this,
                             [this](const QString& clientMsgId, double fraction) {
                                 if (clientMsgId != m_clientMsgId) return;
                                 m_fraction = fraction;
                                 emit changed();
                             });
}

}  // namespace veltro
