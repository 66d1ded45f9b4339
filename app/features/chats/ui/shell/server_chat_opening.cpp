/*
 * Runs fetching, storing and routing as one coroutine that checks again after each wait whether
 * the owner, the providers and the store are still usable.
 */
#include "features/chats/ui/shell/server_chat_opening.h"

#include "core/async/owner_guard.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/session_store.h"
#include "features/chats/providers/chats_providers.h"

#include <QPointer>

#include <memory>
#include <stdexcept>

namespace veltro {

ChatFetch dialogWith(const QString& userId) {
    // Captures the id by value, since the request is made after this call has returned.
    return [userId](ChatsApi& api) { return api.createDialog(userId); };
}

QCoro::Task<std::optional<Chat>> openServerChat(QObject* owner, ChatsProviders* chatsGiven,
                                                ServerChatOpening opening) {
    const OwnerGuard screen(owner);
    const QPointer<ChatsProviders> chats = chatsGiven;
    if (!chats) throw std::logic_error("no chat providers");
    std::shared_ptr<SessionStore> store;
    if (opening.storing != ChatStoring::never) {
        store = chats->sessionStore();
        if (!store) throw std::logic_error("nobody is signed in");
    }
    QCoro::Task<Chat> request = opening.fetch(chats->chatsApi());
    const Chat chat = co_await std::move(request);
    const bool storesWhenGone = opening.storing == ChatStoring::evenWhenGone;
    // With evenWhenGone a vanished owner still lets the write below go ahead, and the check after
    // it then prevents the routing. Vanished providers end the work here in every mode.
    if (!chats || (screen.gone() && !storesWhenGone)) co_return std::nullopt;
    if (store) {
        QCoro::Task<> stored = store->upsertChat(chat);
        co_await std::move(stored);
        if (store->isClosed()) co_return std::nullopt;
    }
    // Checked again because the write is another wait.
    if (screen.gone() || !chats) co_return std::nullopt;
    const QString me = chats->currentUserId();
    const QString title = opening.title ? opening.title(chat, me) : chat.displayName(me);
    if (opening.route) opening.route(chat.id, title);
    co_return chat;
}

}  // namespace veltro
