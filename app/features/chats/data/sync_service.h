#pragma once

#include "features/chats/data/album_item.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/message.h"
#include "features/chats/data/presence.h"
#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync_unacked_reads_store.h"
#include "features/media/picked_media.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class ChatsApi;
class UploadService;
class WsClient;

// The main writer of chat state: keeps the local store in step with the server (delta sync on
// every connection, incoming events), sends what the user writes through the outbox and changes
// messages and chats optimistically. Screens watch the store, never this object.
//
// This class is the one entrance; each part of the work owns its own state, in sync/:
//   SyncDelta       delta sync on every connection, older pages, jumps
//   SyncEventQueue  incoming frames in order per chat, a bounded number at once
//   SyncEvents      the table of event types and the server's changes of stored records
//   SyncIncoming    new messages, notices, own messages confirmed by their copy
//   SyncOutbox      what the user sends through the outbox, retries
//   OutboxSender    the per-chat sending loops and uploads
//   SyncSender      one message over the socket and its acknowledgement
//   SyncLocations   locations, live locations and polls (never queued)
//   SyncChanges     optimistic changes (changeOptimistically) and channel membership
//   SyncReads       read positions, unacknowledged reads, read counts
//   SyncPresence    the presence map
//
// Hold it by shared_ptr: work it starts on its own keeps it alive until that work ends, and after
// dispose() nothing it still has under way writes to the store or publishes anything.
class SyncService : public QObject, public std::enable_shared_from_this<SyncService> {
    Q_OBJECT
public:
    SyncService(ChatsApi& api, QString myUserId, LocalStore& store,
                std::shared_ptr<UnackedReadsStore> unackedReads, UploadService* uploads,
                WsClient& ws, SyncSettings settings = {}, QObject* parent = nullptr);
    ~SyncService() override;

    // Run on every "folders_changed" event.
    std::function<void()> onFoldersChanged;

    // --- lifecycle and history ---
    void start();
    QCoro::Task<> onConnected();
    QCoro::Task<> deltaSync();
    QCoro::Task<bool> loadOlderMessages(QString chatId);
    QCoro::Task<bool> ensureMessageLoaded(QString chatId, qint64 seq);
    QCoro::Task<> dispose();
    bool isDisposed() const;
    bool isDeltaSyncRunning() const;
    // Whether a delta sync has ended since the start, well or not: until then an empty store
    // may only mean that the chats have not come yet.
    bool hasSyncedOnce() const;

    // --- sending (none fails for its caller because of the network) ---
    QCoro::Task<> sendText(QString chatId, QString text, std::optional<qint64> replyToSeq = {});
    QCoro::Task<> sendMedia(QString chatId, PickedMedia media, std::optional<QString> caption = {},
                            std::optional<qint64> replyToSeq = {},
                            std::optional<QString> attachmentId = {},
                            std::optional<QString> mediaGroupId = {});
    QCoro::Task<> sendFile(QString chatId, PickedMedia media, std::optional<QString> caption = {},
                           std::optional<qint64> replyToSeq = {});
    // Photos and videos as one album (a shared group id from two items on), stored together
    // before any upload; the caption and the reply go with the first.
    QCoro::Task<> sendAlbum(QString chatId, QList<AlbumItem> items,
                            std::optional<QString> caption = {},
                            std::optional<qint64> replyToSeq = {});
    QCoro::Task<> sendVoice(QString chatId, QString path, qint64 durationMs, qint64 sizeBytes,
                            std::optional<qint64> replyToSeq = {});
    QCoro::Task<> sendVideoNote(QString chatId, PickedMedia media,
                                std::optional<qint64> replyToSeq = {});
    QCoro::Task<> forwardMessage(Message message, QString targetChatId);
    // Sends every queued item; returns when the items it found were attempted.
    QCoro::Task<> flushOutbox();
    QCoro::Task<> retryMessage(Message message);
    QCoro::Task<> deleteLocalMessage(Message message);

    // --- locations and polls (sent only over a live connection) ---
    QCoro::Task<> sendLocation(QString chatId, double lat, double lon,
                               std::optional<qint64> replyToSeq = {});
    // The confirmed seq, or none (the message is then marked failed).
    QCoro::Task<std::optional<qint64>> sendLiveLocation(QString chatId, qint64 periodMs, double lat,
                                                        double lon);
    QCoro::Task<> updateLiveLocation(QString chatId, qint64 seq, double lat, double lon,
                                     bool stop = false);
    // Throws when the poll could not be sent (also when the socket is down).
    QCoro::Task<> sendPoll(QString chatId, QString question, QStringList options, bool multi,
                           bool anonymous);

    // --- reads and presence ---
    QCoro::Task<> markRead(QString chatId, qint64 seq);
    QCoro::Task<> refreshPresence();
    // The current presence of every user seen; presenceChanged publishes each later map.
    PresenceMap presence() const;
    QMap<QString, qint64> unackedReads() const;

    // --- changes of messages and chats (written at once, taken back when refused) ---
    QCoro::Task<> editMessage(QString chatId, qint64 seq, QString text);
    QCoro::Task<> deleteMessage(QString chatId, qint64 seq);
    QCoro::Task<> hideMessageForMe(QString chatId, qint64 seq);
    QCoro::Task<> toggleReaction(QString chatId, qint64 seq, QString emoji);
    QCoro::Task<> pinMessage(QString chatId, qint64 seq);
    QCoro::Task<> unpinMessage(QString chatId);
    QCoro::Task<> vote(QString pollId, QStringList optionIds);
    QCoro::Task<> setChatState(QString chatId, std::optional<bool> pinned = {},
                               std::optional<bool> muted = {}, std::optional<bool> archived = {});
    QCoro::Task<Chat> subscribeChannel(QString chatId);
    QCoro::Task<> unsubscribeChannel(QString chatId);
    QCoro::Task<> deleteChannel(QString chatId);

    // One event frame of the socket. The subscription queues frames per chat: each chat's
    // frames are handled one after another in arrival order, a bounded number at once.
    QCoro::Task<> onEvent(QJsonObject frame);

    // The local unread count: others' undeleted visible messages above readSeq.
    QCoro::Task<qint64> localUnreadCount(QString chatId, qint64 readSeq);

signals:
    void newForeignMessage(const veltro::NewForeignMessage& notice);
    void uploadProgress(const QString& clientMsgId, double fraction);
    void presenceChanged(const veltro::PresenceMap& presence);
    void deltaSyncEnded();
    // The server refused a message the user sent into this chat; it is marked failed.
    void sendRefused(const QString& chatId);

private:
    struct Parts;

    QCoro::Task<> initialLoad();
    // The work as a task that keeps the service alive until it ends: a screen may start it
    // without waiting and go, and the session's service may be let go meanwhile.
    QCoro::Task<> keepingService(std::function<QCoro::Task<>()> work);

    std::unique_ptr<Parts> m_parts;
    bool m_started = false;
    QMetaObject::Connection m_stateSubscription;
    // Owns the service's claims on the socket's event frames; they end with it.
    std::unique_ptr<QObject> m_eventClaims;
};

}  // namespace veltro
