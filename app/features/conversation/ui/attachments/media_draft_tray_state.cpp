/*
 * Connects one chat's tray to the strip above the composer. follow() picks the controller for the
 * current chat and mirrors its items into the model, whose resets drive the count. Edits go to the
 * controller and return through its itemsChanged signal, so the model is never changed directly by
 * them. Picking and sending run as detached coroutines that check an OwnerGuard after waiting.
 */
#include "features/conversation/ui/attachments/media_draft_tray_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/attachments/draft_picking.h"
#include "features/media/drafts/media_draft_controller.h"
#include "features/media/media_providers.h"

namespace veltro {

MediaDraftTrayState::MediaDraftTrayState(ScreenServices* services, ChatsProviders* chats,
                                         MediaProviders* media, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_media(media) {
    // Resets alone are enough for the count, because a list of another length never passes for the
    // same ids. The connection is made before attachOnce() so that a first filling is announced
    // too.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &MediaDraftTrayState::countChanged);
    attachOnce();
}

void MediaDraftTrayState::classBegin() {
    // Set before the base's step, since follow() finds no tray without the media services.
    if (!m_media) m_media = MediaProviders::forObject(this);
    ChatsStateBase::classBegin();
}

void MediaDraftTrayState::attach() {
    follow();
}

void MediaDraftTrayState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit chatIdChanged();
    follow();
}

void MediaDraftTrayState::follow() {
    // The old controller can live on after this object lets go of it. Left connected, its changes
    // would still run the lambda below, which reads whichever tray is current.
    if (m_tray) disconnect(m_tray.get(), nullptr, this, nullptr);
    m_tray = m_media && !m_chatId.isEmpty() ? m_media->mediaDraft(m_chatId) : nullptr;
    if (!m_tray) {
        // Without a chat or media services the strip is emptied, so no rows of the previous chat
        // remain.
        m_model.setItems({});
        return;
    }
    connect(m_tray.get(), &MediaDraftController::itemsChanged, this,
            [this] { m_model.setItems(m_tray->items()); });
    // The signal reports only later changes; a reopened chat's existing items have to be loaded
    // here.
    m_model.setItems(m_tray->items());
}

void MediaDraftTrayState::remove(const QString& localId) {
    if (m_tray) m_tray->remove(localId);
}

void MediaDraftTrayState::retry(const QString& localId) {
    if (m_tray) m_tray->retry(localId);
}

void MediaDraftTrayState::pickMore() {
    startDetached(runPickMore(), [](const QString& error) {
        qCDebug(lcScreens).noquote() << QStringLiteral("tray: pick failed: ") + error;
    });
}

QCoro::Task<> MediaDraftTrayState::runPickMore() {
    const OwnerGuard screen(this);
    const std::function<bool()> stillShown = [&screen] { return !screen.gone(); };
    const QString notice = co_await pickIntoDraft(m_media, m_chatId, stillShown);
    if (!notice.isEmpty() && !screen.gone()) showMessage(notice);
}

void MediaDraftTrayState::sendAlbum(const QString& caption, const QVariant& replyToSeq) {
    // QML's undefined arrives as an invalid variant and null as a null one, and both mean no
    // reply; 42 becomes a reply to seq 42.
    const std::optional<qint64> reply = replyToSeq.isValid() && !replyToSeq.isNull()
                                            ? std::optional<qint64>(replyToSeq.toLongLong())
                                            : std::nullopt;
    startDetached(runSendAlbum(caption, reply), [](const QString& error) {
        qCDebug(lcScreens).noquote() << QStringLiteral("tray: album not sent: ") + error;
    });
}

// The caption is taken by value because the coroutine may still need it after sendAlbum() and its
// argument are gone.
QCoro::Task<> MediaDraftTrayState::runSendAlbum(QString caption, std::optional<qint64> replyToSeq) {
    const OwnerGuard screen(this);
    if (!m_tray || m_tray->isEmpty()) co_return;
    // The tray as it is now; what is picked from here on forms the next one.
    QList<AlbumItem> album;
    for (const DraftAttachment& item : m_tray->items()) {
        // An id counts only together with the ready status and when it is not empty. Otherwise the
        // item goes without one and is uploaded later.
        const bool ready =
            item.status == DraftStatus::ready && item.attachmentId && !item.attachmentId->isEmpty();
        album.append(AlbumItem{item.media, ready ? item.attachmentId : std::nullopt});
    }
    // Emptied after the copy and before the wait, so items picked while the album is being queued
    // are neither sent with it nor cleared.
    m_tray->clear();
    ChatsProviders* providers = chats();
    const std::shared_ptr<SyncService> sync = providers ? providers->syncService() : nullptr;
    if (!sync) co_return;
    const std::optional<QString> withCaption =
        caption.isEmpty() ? std::nullopt : std::optional<QString>(caption);
    co_await sync->sendAlbum(m_chatId, album, withCaption, replyToSeq);
    if (screen.gone()) co_return;
    emit albumSent();
}

}  // namespace veltro
