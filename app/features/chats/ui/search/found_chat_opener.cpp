#include "features/chats/ui/search/found_chat_opener.h"

#include "core/ui/screen_services.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/chats/ui/shell/server_chat_opening.h"

namespace veltro {

FoundChatOpener::FoundChatOpener(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent) {}

void FoundChatOpener::setWide(bool wide) {
    assignProperty(this, m_wide, wide, &FoundChatOpener::wideChanged);
}

void FoundChatOpener::openDialog(const QString& userId) {
    open(dialogWith(userId), true, QStringLiteral("Не удалось создать диалог"));
}

void FoundChatOpener::openChannel(const QString& username, bool clearSearch) {
    open([username](ChatsApi& api) { return api.getChannelByUsername(username); }, clearSearch,
         QStringLiteral("Не удалось открыть канал"));
}

void FoundChatOpener::open(ChatFetch fetch, bool clearSearch, const QString& failureText) {
    startSubmission(
        {.work = [this, fetch, clearSearch] { return fetchAndOpen(fetch, clearSearch); },
         .finished =
             [this, failureText](bool succeeded) {
                 if (!succeeded) showMessage(failureText);
             }});
}

QCoro::Task<void> FoundChatOpener::fetchAndOpen(ChatFetch fetch, bool clearSearch) {
    // Stored even when the tile has gone meanwhile, so that the list has what was found.
    ServerChatOpening opening{
        .fetch = std::move(fetch),
        .storing = ChatStoring::evenWhenGone,
        .route = [this, clearSearch](const QString& chatId, const QString& title) {
            if (clearSearch) chats()->setChatSearchQuery(QString());
            if (services() && services()->router())
                openChat(*services()->router(), m_wide, chatId, title);
        }};
    QCoro::Task<std::optional<Chat>> opened = openServerChat(this, chats(), std::move(opening));
    co_await std::move(opened);
}

}  // namespace veltro
