#include "features/chats/ui/search/found_chat_opener.h"

#include "core/async/owner_guard.h"
#include "core/ui/screen_services.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/session_store.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/ui/shell/chat_opening.h"

namespace veltro {

FoundChatOpener::FoundChatOpener(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent) {}

void FoundChatOpener::setWide(bool wide) {
    assignProperty(this, m_wide, wide, &FoundChatOpener::wideChanged);
}

void FoundChatOpener::openDialog(const QString& userId) {
    open([userId](ChatsApi& api) { return api.createDialog(userId); }, true,
         QStringLiteral("Не удалось создать диалог"));
}

void FoundChatOpener::openChannel(const QString& username, bool clearSearch) {
    open([username](ChatsApi& api) { return api.getChannelByUsername(username); }, clearSearch,
         QStringLiteral("Не удалось открыть канал"));
}

void FoundChatOpener::open(Fetch fetch, bool clearSearch, const QString& failureText) {
    startSubmission(
        {.work = [this, fetch, clearSearch] { return fetchAndOpen(fetch, clearSearch); },
         .finished =
             [this, failureText](bool succeeded) {
                 if (!succeeded) showMessage(failureText);
             }});
}

QCoro::Task<void> FoundChatOpener::fetchAndOpen(Fetch fetch, bool clearSearch) {
    const OwnerGuard tile(this);
    QPointer<ChatsProviders> chats = this->chats();
    if (!chats) throw std::logic_error("no chat providers");
    const std::shared_ptr<SessionStore> store = chats->sessionStore();
    if (!store) throw std::logic_error("nobody is signed in");
    QCoro::Task<Chat> request = fetch(chats->chatsApi());
    const Chat chat = co_await std::move(request);
    if (!chats) co_return;
    // Stored before it opens, so the list already has it.
    QCoro::Task<> stored = store->upsertChat(chat);
    co_await std::move(stored);
    if (tile.gone() || !chats || store->isClosed()) co_return;
    const QString title = chat.displayName(chats->currentUserId());
    if (clearSearch) chats->setChatSearchQuery(QString());
    if (services() && services()->router()) {
        openChat(*services()->router(), m_wide, chat.id, title);
    }
}

}  // namespace veltro
