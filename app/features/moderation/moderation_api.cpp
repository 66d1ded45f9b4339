#include "features/moderation/moderation_api.h"

#include "core/api/api_exception.h"
#include "features/chats/providers/chats_providers.h"

namespace veltro {

// Stand-in: the requests arrive with the moderation layer.
ModerationApi::ModerationApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

ModerationApi& ModerationApi::forObject(const QObject* context) {
    static ModerationApi api(ChatsProviders::forObject(context)->apiClient());
    return api;
}

QCoro::Task<void> ModerationApi::block(QString) { throw ApiException::unknown(); co_return; }
QCoro::Task<void> ModerationApi::unblock(QString) { throw ApiException::unknown(); co_return; }
QCoro::Task<QList<BlockedUser>> ModerationApi::listBlocks() { co_return {}; }
QCoro::Task<void> ModerationApi::report(QString, QString, std::optional<QString>, std::optional<QString>,
                                        std::optional<QString>, std::optional<QString>) {
    throw ApiException::unknown();
    co_return;
}

}  // namespace veltro
