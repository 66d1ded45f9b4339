/*
 * Derives what a channel's page shows from the chat followed by ChatInfoState, and runs
 * subscribing, unsubscribing and deletion through runAction() of that class. The getters hold no
 * state of their own: each reads shownChat() afresh and falls back to false or an empty value
 * while there is no chat. The request coroutines are static and take the chat id by value, so they
 * do not depend on the object while they wait. Unsubscribing and deletion also mark the action as
 * leaving the chat, then navigate on success.
 */
#include "features/people/ui/channel/channel_info_state.h"

#include "features/chats/data/sync_service.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/chats_providers.h"

#include <QClipboard>
#include <QGuiApplication>

namespace veltro {

namespace {
// Turns a missing service into an exception, so that the action fails with its usual message
// instead of using a null pointer. The returned pointer shares ownership, which the coroutines
// below keep until their request ends.
std::shared_ptr<SyncService> syncOf(ChatsProviders& chats) {
    std::shared_ptr<SyncService> sync = chats.syncService();
    if (!sync) throw std::logic_error("nobody is signed in");
    return sync;
}
}  // namespace

ChannelInfoState::ChannelInfoState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatInfoState(services, chats, parent) {
    // By now the object is a ChannelInfoState, so virtual calls reach this class's pageLocation();
    // inside the base constructor it would still be pure virtual.
    attachOnce();
}

QString ChannelInfoState::pageLocation() const {
    return QStringLiteral("/channels/") + chatId();
}

bool ChannelInfoState::isAdmin() const {
    const Chat* chat = shownChat();
    return chat && chat->amChannelAdmin();
}

// Having any role in the channel counts as being subscribed, so this is also true for an
// administrator who has one.
bool ChannelInfoState::subscribed() const {
    const Chat* chat = shownChat();
    return chat && chat->myRole.has_value();
}

bool ChannelInfoState::isCreator() const {
    const Chat* chat = shownChat();
    return chat && chat->amChannelCreator(currentUserId());
}

QString ChannelInfoState::subscriberCountText() const {
    const Chat* chat = shownChat();
    if (!chat) return {};
    // The three forms follow Russian plural rules, for counts such as 1, 2 and 5.
    return plural(chat->subscriberCount, QStringLiteral("подписчик"), QStringLiteral("подписчика"),
                  QStringLiteral("подписчиков"));
}

QString ChannelInfoState::usernameText() const {
    const Chat* chat = shownChat();
    // An absent username and an empty one are treated alike, so a lone "@" is never returned.
    if (!chat || chat->username.value_or(QString()).isEmpty()) return {};
    return QStringLiteral("@") + *chat->username;
}

QVariantList ChannelInfoState::admins() const {
    QVariantList rows;
    const Chat* chat = shownChat();
    if (!chat) return rows;
    // The server lists every subscriber as a member: only the administrators are shown here.
    for (const User& member : chat->members) {
        if (chat->isAdmin(member.id)) rows.append(memberEntry(member, *chat));
    }
    return rows;
}

void ChannelInfoState::toggleSubscription() {
    if (!shownChat()) return;
    const QString id = chatId();
    // The direction is chosen once, from the chat as it stands at the call. Unsubscribing can make
    // the chat vanish from the store before the request has finished, hence leavesChat;
    // subscribing keeps the page open and needs no navigation.
    if (subscribed()) {
        runAction({.work = [id](ChatsProviders& chats, SessionStore&,
                                OwnerGuard) { return unsubscribe(chats, id); },
                   .failureText = QStringLiteral("Не удалось выполнить действие"),
                   .succeeded = [this] { goToChatList(); },
                   .leavesChat = true});
    } else {
        runAction({.work = [id](ChatsProviders& chats, SessionStore&,
                                OwnerGuard screen) { return subscribe(chats, screen, id); },
                   .failureText = QStringLiteral("Не удалось выполнить действие")});
    }
}

QCoro::Task<void> ChannelInfoState::subscribe(ChatsProviders& chats, OwnerGuard screen,
                                              QString chatId) {
    // The reference may dangle after the wait, so the providers are followed by a guarded pointer
    // and tested before the refresh.
    QPointer<ChatsProviders> providers = &chats;
    const std::shared_ptr<SyncService> sync = syncOf(chats);
    QCoro::Task<Chat> request = sync->subscribeChannel(chatId);
    co_await std::move(request);
    if (!screen.gone() && providers) providers->refreshChat(chatId);
}

QCoro::Task<void> ChannelInfoState::unsubscribe(ChatsProviders& chats, QString chatId) {
    const std::shared_ptr<SyncService> sync = syncOf(chats);
    QCoro::Task<void> request = sync->unsubscribeChannel(chatId);
    co_await std::move(request);
}

void ChannelInfoState::deleteChannel() {
    if (!shownChat()) return;
    // The id is copied into the closure, so the deletion stays with the channel that was shown at
    // the call even if the page is given another id.
    runAction({.work = [id = chatId()](ChatsProviders& chats, SessionStore&,
                                       OwnerGuard) { return remove(chats, id); },
               .failureText = QStringLiteral("Не удалось удалить канал"),
               .succeeded = [this] { goToChatList(); },
               .leavesChat = true});
}

QCoro::Task<void> ChannelInfoState::remove(ChatsProviders& chats, QString chatId) {
    const std::shared_ptr<SyncService> sync = syncOf(chats);
    QCoro::Task<void> request = sync->deleteChannel(chatId);
    co_await std::move(request);
}

void ChannelInfoState::copyUsername() {
    const QString text = usernameText();
    // Without a username the clipboard keeps its content and no message appears.
    if (text.isEmpty()) return;
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    showMessage(QStringLiteral("Ссылка скопирована"));
}

}  // namespace veltro
