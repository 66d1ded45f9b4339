/*
 * Binds each action of a MessageActionServices to the providers it is made over, as closures that
 * keep only weak pointers to them. A change of messages looks up the current SyncService when it
 * is called, starts the work on it and returns a task that keeps that service alive until the work
 * ends. Attachment addresses come from the media providers' cache, and opening an address goes
 * through the screen services' opener.
 */
#include "features/conversation/ui/actions/message_action_services.h"

#include "core/ui/open_url_io.h"
#include "core/ui/screen_services.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"
#include "features/media/media_providers.h"

#include <QPointer>

#include <stdexcept>

namespace veltro {

namespace {

QCoro::Task<> nothing() {
    co_return;
}

// The co_return after the throw makes this a coroutine, so the error is stored in the task and
// surfaces at the caller's co_await, not at the call itself.
QCoro::Task<MediaUrls> noAddresses() {
    throw std::runtime_error("no media service");
    co_return MediaUrls{};
}

// Keeps the service alive until its work ends: the screen may be gone by then, and the
// session's service let go.
QCoro::Task<> holding(std::shared_ptr<SyncService> sync, QCoro::Task<> work) {
    co_await std::move(work);
    // When the work fails, co_await rethrows and this line is skipped; the service is then
    // released with the coroutine's frame.
    sync.reset();
}

// The call on the current synchronisation service, or nothing without one.
template <class Call>
QCoro::Task<> onSync(const QPointer<ChatsProviders>& chats, Call call) {
    std::shared_ptr<SyncService> sync = chats ? chats->syncService() : nullptr;
    if (!sync) return nothing();
    // The call runs before onSync returns, which is why the lambdas passed in below may capture
    // their arguments by reference.
    QCoro::Task<> work = call(*sync);
    return holding(std::move(sync), std::move(work));
}

}  // namespace

MessageActionServices MessageActionServices::over(ChatsProviders* chatsProviders,
                                                  MediaProviders* mediaProviders,
                                                  ScreenServices* screens) {
    // A QPointer turns null once its object is destroyed, so a closure that outlives the screen
    // finds null here instead of a dangling pointer.
    const QPointer<ChatsProviders> chats(chatsProviders);
    const QPointer<MediaProviders> media(mediaProviders);
    const QPointer<ScreenServices> screenServices(screens);
    MessageActionServices services;
    services.toggleReaction = [chats](QString chatId, qint64 seq, QString emoji) {
        return onSync(chats, [&](SyncService& sync) {
            return sync.toggleReaction(std::move(chatId), seq, std::move(emoji));
        });
    };
    services.pin = [chats](QString chatId, qint64 seq) {
        return onSync(chats,
                      [&](SyncService& sync) { return sync.pinMessage(std::move(chatId), seq); });
    };
    services.unpin = [chats](QString chatId) {
        return onSync(chats,
                      [&](SyncService& sync) { return sync.unpinMessage(std::move(chatId)); });
    };
    services.deleteForEveryone = [chats](QString chatId, qint64 seq) {
        return onSync(
            chats, [&](SyncService& sync) { return sync.deleteMessage(std::move(chatId), seq); });
    };
    services.hideForMe = [chats](QString chatId, qint64 seq) {
        return onSync(chats, [&](SyncService& sync) {
            return sync.hideMessageForMe(std::move(chatId), seq);
        });
    };
    services.forward = [chats](Message message, QString targetChatId) {
        return onSync(chats, [&](SyncService& sync) {
            return sync.forwardMessage(std::move(message), std::move(targetChatId));
        });
    };
    services.retry = [chats](Message message) {
        return onSync(chats,
                      [&](SyncService& sync) { return sync.retryMessage(std::move(message)); });
    };
    services.deleteLocal = [chats](Message message) {
        return onSync(
            chats, [&](SyncService& sync) { return sync.deleteLocalMessage(std::move(message)); });
    };
    services.mediaUrls = [media](QString attachmentId) {
        if (!media) return noAddresses();
        return media->mediaUrlCache()->urls(std::move(attachmentId));
    };
    services.openUrl = [screenServices](QString url) {
        veltro::openUrl(screenServices ? screenServices->urlOpener() : nullptr, url);
    };
    return services;
}

}  // namespace veltro
