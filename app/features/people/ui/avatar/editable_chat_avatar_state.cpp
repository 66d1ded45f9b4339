/*
 * Replaces a chat's photo in a fixed chain of waits: choose, upload, set on the server, write to
 * the local store, then refresh. pick() starts the chain as a submission of the base class, and
 * the static change() runs it on copies, without touching the object. Each step needs the result
 * or the success of the one before, so an exception anywhere skips the rest and ends in the
 * failure message.
 */
#include "features/people/ui/avatar/editable_chat_avatar_state.h"

#include "core/data/date_time.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/session_store.h"
#include "features/chats/providers/chats_providers.h"
#include "features/media/media_picker.h"
#include "features/media/media_providers.h"
#include "features/media/media_url_cache.h"
#include "features/media/upload_service.h"

namespace veltro {

EditableChatAvatarState::EditableChatAvatarState(ScreenServices* services, ChatsProviders* chats,
                                                 Media media, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_media(std::move(media)) {}

// Services given to the constructor take precedence; otherwise they are looked up from the
// object's surroundings here. If the lookup finds nothing, m_media stays empty and change() throws
// before it opens a picker.
void EditableChatAvatarState::classBegin() {
    ChatsStateBase::classBegin();
    if (m_media.picker) return;
    if (MediaProviders* providers = MediaProviders::forObject(this)) {
        m_media = {providers->mediaPicker(), providers->uploadService(),
                   providers->mediaUrlCache()};
    }
}

void EditableChatAvatarState::setChatId(const QString& chatId) {
    assignProperty(this, m_chatId, chatId, &EditableChatAvatarState::chatIdChanged);
}

void EditableChatAvatarState::pick() {
    if (m_chatId.isEmpty()) return;
    const OwnerGuard avatar(this);
    // The chat id is copied at the tap, so a later setChatId() does not redirect a running change
    // to another chat.
    startSubmission(
        {.work = [providers = QPointer<ChatsProviders>(chats()), media = m_media, avatar,
                  id = m_chatId] { return change(providers, media, avatar, id); },
         .finished =
             [this](bool succeeded) {
                 if (!succeeded) showMessage(QStringLiteral("Не удалось обновить фото"));
             }});
}

QCoro::Task<void> EditableChatAvatarState::change(QPointer<ChatsProviders> chats, Media media,
                                                  OwnerGuard avatar, QString chatId) {
    if (!chats || !media.picker || !media.uploads) throw std::logic_error("no media services");
    const std::shared_ptr<SessionStore> store = chats->sessionStore();
    if (!store) throw std::logic_error("nobody is signed in");
    try {
        QCoro::Task<std::optional<PickedMedia>> picking = media.picker->pickPhoto();
        const std::optional<PickedMedia> picked = co_await std::move(picking);
        // A cancelled choice returns normally and not by an exception, so it is no failure. The
        // tests for the object and the session are repeated after the upload and after the server
        // call, because either can go during a wait.
        if (!picked || avatar.gone() || !chats) co_return;
        const UploadItem request = UploadItem::avatar(*picked, QStringLiteral("chat_avatar_"));
        QCoro::Task<QString> uploading = media.uploads->upload(request);
        const QString key = co_await std::move(uploading);
        if (avatar.gone() || !chats) co_return;
        // The upload comes first because it yields the key sent here; if it fails, the chat keeps
        // its former avatar.
        QCoro::Task<Chat> setting = chats->chatsApi().setChatAvatar(chatId, key);
        co_await std::move(setting);
        if (avatar.gone() || !chats) co_return;
        // Only the key changes: what the synchronisation wrote meanwhile stays.
        QCoro::Task<std::optional<Chat>> stored = store->updateChat(chatId, [key](const Chat&) {
            return std::optional<Chat::Changes>(Chat::Changes{.avatarKey = key});
        });
        co_await std::move(stored);
        // The cached entry for the key is dropped before the refresh, so that holders reading the
        // chat again do not meet the old entry.
        if (media.urls) media.urls->invalidate(key);
        if (chats) chats->refreshChat(chatId);
    } catch (const std::exception& e) {
        qCDebug(lcMedia).noquote()
            << QStringLiteral("chat avatar change failed: ") + QString::fromUtf8(e.what());
        // Rethrown after logging, so that the submission counts as failed and `finished` shows the
        // message.
        throw;
    }
}

}  // namespace veltro
