#include "features/conversation/ui/messages/providers_list_sync.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"

#include <stdexcept>

namespace veltro {

void ProvidersListSync::markRead(const QString& chatId, qint64 seq) {
    ChatsProviders* providers = ChatsProviders::forObject(m_context);
    const auto sync = providers ? providers->syncService() : nullptr;
    if (!sync) return;
    // The service keeps a read it could not send for the next connection.
    startDetached(sync->markRead(chatId, seq), [](const QString& error) {
        qCDebug(lcSync).noquote() << QStringLiteral("message list: read report failed: ") + error;
    });
}

QCoro::Task<bool> ProvidersListSync::loadOlderMessages(const QString& chatId) {
    ChatsProviders* providers = ChatsProviders::forObject(m_context);
    const auto sync = providers ? providers->syncService() : nullptr;
    // Nobody signed in: a failure, so that a later scroll asks again.
    if (!sync) throw std::runtime_error("no synchronisation service");
    co_return co_await sync->loadOlderMessages(chatId);
}

}  // namespace veltro
