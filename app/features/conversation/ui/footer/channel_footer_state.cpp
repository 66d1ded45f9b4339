/*
 * Runs the subscribe and unsubscribe requests of a channel's footer as submissions of the base
 * class. setSubscribed() packs what the request needs, changeSubscription() makes the call and
 * then refreshes the chat, and the finished callback speaks up only on failure.
 */
#include "features/conversation/ui/footer/channel_footer_state.h"

#include "features/chats/providers/chats_providers.h"

#include <QPointer>

#include <stdexcept>

namespace veltro {

namespace {
// Runs apart from the screen: it only touches what it was handed.
QCoro::Task<void> changeSubscription(std::shared_ptr<SyncService> sync,
                                     QPointer<ChatsProviders> providers, QString chatId,
                                     bool subscribed) {
    // Thrown inside the coroutine, so a missing service ends the task as a failure, just as a
    // failed request does.
    if (!sync) throw std::runtime_error("not signed in");
    if (subscribed) {
        co_await sync->subscribeChannel(chatId);
    } else {
        co_await sync->unsubscribeChannel(chatId);
    }
    // The providers may be gone by the time the request ends; the refresh is then skipped. A
    // request that throws never gets here.
    if (providers) providers->refreshChat(chatId);
}
}  // namespace

ChannelFooterState::ChannelFooterState(ScreenServices* services, ChatsProviders* chats,
                                       QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

void ChannelFooterState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit chatIdChanged();
}

void ChannelFooterState::setSubscribed(bool subscribed) {
    ChatsProviders* providers = chats();
    if (!providers || m_chatId.isEmpty()) return;
    // The work copies the chat id at the click, so a later setChatId() does not redirect a running
    // request.
    startSubmission({
        .work =
            [sync = providers->syncService(), weakProviders = QPointer(providers),
             chatId = m_chatId,
             subscribed] { return changeSubscription(sync, weakProviders, chatId, subscribed); },
        .finished =
            [this, subscribed](bool succeeded) {
                if (succeeded) return;
                showMessage(subscribed ? QStringLiteral("Не удалось подписаться")
                                       : QStringLiteral("Не удалось отписаться"));
            },
    });
}

}  // namespace veltro
