#pragma once

#include "core/api/one_shot.h"
#include "core/async/keyed_work_queue.h"
#include "core/data/json_read.h"
#include "core/desktop/new_foreign_message.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/message.h"
#include "features/chats/data/presence.h"
#include "features/chats/data/sync_unacked_reads_store.h"
#include "features/media/picked_media.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class ChatsApi;
class UploadService;
class WsClient;

using PresenceMap = QMap<QString, Presence>;  // user id -> presence
}  // namespace veltro


namespace veltro {

// Intervals and page sizes of the synchronisation; tests shrink the intervals.
struct SyncSettings {
    std::chrono::milliseconds readCountDelay{700};  // after the last read event of a group
    int historyPage = 100;     // messages per history request
    int maxForwardGap = 300;   // a longer gap drops the local history and takes the newest page
    int jumpPage = 50;         // messages fetched around a message the user jumps to
    int updateRounds = 5;      // requests of changed messages per chat and sync
    int readCountSpan = 300;   // read counts are fetched for the newest seqs down to top - span
    int eventsInFlight = 8;    // event handlers running at once (one per chat); the rest wait
    int messagesPerBatch = 500;  // incoming messages of a chat written in one step at most
};

// The main writer of chat state: keeps the local store in step with the server (delta sync on
// every connection, incoming events), sends what the user writes through the outbox and changes
// messages and chats optimistically. Screens watch the store, never this object.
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
    bool isDisposed() const { return m_disposed; }
    bool isDeltaSyncRunning() const { return m_deltaSyncRunning; }

    // --- sending (none fails for its caller because of the network) ---
    QCoro::Task<> sendText(QString chatId, QString text, std::optional<qint64> replyToSeq = {});
    QCoro::Task<> sendMedia(QString chatId, PickedMedia media, std::optional<QString> caption = {},
                            std::optional<qint64> replyToSeq = {},
                            std::optional<QString> attachmentId = {},
                            std::optional<QString> mediaGroupId = {});
    QCoro::Task<> sendFile(QString chatId, PickedMedia media, std::optional<QString> caption = {},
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
    QCoro::Task<std::optional<qint64>> sendLiveLocation(QString chatId, qint64 periodMs,
                                                        double lat, double lon);
    QCoro::Task<> updateLiveLocation(QString chatId, qint64 seq, double lat, double lon,
                                     bool stop = false);
    // Throws when the poll could not be sent (also when the socket is down).
    QCoro::Task<> sendPoll(QString chatId, QString question, QStringList options, bool multi,
                           bool anonymous);

    // --- reads and presence ---
    QCoro::Task<> markRead(QString chatId, qint64 seq);
    QCoro::Task<> refreshPresence();
    // The current presence of every user seen; presenceChanged publishes each later map.
    PresenceMap presence() const { return m_presence; }
    QMap<QString, qint64> unackedReads() const { return m_unacked; }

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
    // Internal: wakes waiters of the unacknowledged-reads load.
    void unackedLoadFinished();
    // Internal: a send of this client id was confirmed by an event (the acknowledgement's payload).
    void sendConfirmed(const QString& clientMsgId, const QJsonObject& ack);

private:
    enum class SendResult { done, failed, transient };
    struct ChatSender {
        bool running = false;
        bool again = false;
        // Flushes waiting for this loop to end. A one-shot each: a signal emitted twice before
        // its queued slot runs would resume a waiter that is gone.
        QList<std::shared_ptr<OneShot>> idleWaiters;
    };

    // Starts work nothing awaits, keeping this object alive until it ends.
    void detach(std::function<QCoro::Task<>(std::shared_ptr<SyncService>)> work,
                QString failureLine = {});
    bool connected() const;

    // connection steps and delta sync
    QCoro::Task<> initialLoad();
    QCoro::Task<> runDeltaSync();
    // Runs the guarded delta sync, or once more after the running one (it may have read the
    // chat list too early for what asked).
    void requestDeltaSync();
    QCoro::Task<> syncChat(Chat chat);
    QCoro::Task<> applyServerUpdate(Message message);

    // outbox
    Message pendingMessage(const QString& chatId, MessageKind kind, const QString& text,
                           std::optional<qint64> replyToSeq) const;
    QCoro::Task<> queueAndSend(Message message, OutboxItem item,
                               std::optional<double> firstProgress = {});
    QCoro::Task<> bumpChatPreview(QString chatId, Message message);
    void kickSender(const QString& chatId);
    QCoro::Task<> runChatSender(QString chatId);
    QCoro::Task<SendResult> sendOutboxItem(OutboxItem item);
    QCoro::Task<QJsonObject> sendAndWatchConnection(QString chatId, QString clientMsgId,
                                                    QString text, QString kind,
                                                    std::optional<Json> content,
                                                    std::optional<qint64> replyToSeq,
                                                    std::optional<Json> forwardedFrom);
    // False when nothing was confirmed (unknown client id, refused values).
    QCoro::Task<bool> applyAck(Json payload);
    QCoro::Task<> refreshChatLastSeq(QString chatId, qint64 seq);
    QCoro::Task<> markSendFailed(QString clientMsgId);
    // The outbox item a queued send of the message had, or none when it cannot be rebuilt.
    QCoro::Task<std::optional<OutboxItem>> rebuiltOutboxItem(Message message);
    QCoro::Task<> attachToLocalMessage(QString clientMsgId, QString attachmentId);

    // events
    void queueEvent(const QJsonObject& frame);
    QCoro::Task<> onIncomingMessages(std::shared_ptr<QList<QJsonObject>> batch);
    QCoro::Task<> applyIncoming(QList<Message> messages);
    QCoro::Task<> onIncomingMessage(Json object);
    QCoro::Task<> onPollUpdate(Json payload);
    QCoro::Task<> onReactionUpdate(Json payload);
    QCoro::Task<> onPinUpdate(Json payload);
    QCoro::Task<> onMessageEdited(Json payload);
    QCoro::Task<> onMessageDeleted(Json payload);
    QCoro::Task<> onMessageUpdated(Json payload);
    QCoro::Task<> onChatDeleted(Json payload);
    void notifyForeignMessage(const Message& message, const Chat& chat);

    // reads and presence
    QCoro::Task<> ensureUnackedLoaded();
    QCoro::Task<> flushUnackedReads();
    void queueUnackedRead(const QString& chatId, qint64 seq);
    void saveUnacked();
    QCoro::Task<> onRead(Json payload);
    void scheduleReadCountRefresh(const QString& chatId);
    QCoro::Task<> refreshReadCounts(QString chatId);
    QCoro::Task<> applyPresence(Json payload);
    void setPresence(const QString& userId, const Presence& presence);

    // locations
    QCoro::Task<std::optional<qint64>> sendLocationMessage(Message message, Json content);
    QCoro::Task<> resendInline(Message message);

    ChatsApi& m_api;
    LocalStore& m_store;
    WsClient& m_ws;
    UploadService* m_uploads;
    std::shared_ptr<UnackedReadsStore> m_unackedStore;
    QString m_me;
    SyncSettings m_settings;

    bool m_started = false;
    bool m_disposed = false;
    bool m_deltaSyncRunning = false;
    bool m_deltaSyncAgain = false;
    // chat id -> the seq after which its history is fetched again: an incoming message at the
    // next seq could not be written, and the store's highest seq may lie above that hole.
    QHash<QString, qint64> m_refetchAfter;
    quint64 m_connection = 0;  // counts transitions to connected
    QMetaObject::Connection m_stateSubscription;
    QMetaObject::Connection m_eventSubscription;

    KeyedWorkQueue m_events;               // chat id -> its frames waiting to be handled
    // chat id -> the messages queued last for the chat, not applied yet: later messages join
    QHash<QString, std::shared_ptr<QList<QJsonObject>>> m_openBatches;
    QHash<QString, ChatSender> m_senders;  // chat id -> its one sending loop
    QSet<QString> m_inFlight;              // client ids being sent right now

    QHash<QString, QTimer*> m_readCountTimers;
    PresenceMap m_presence;
    enum class LoadState { none, loading, loaded } m_unackedLoad = LoadState::none;
    QMap<QString, qint64> m_unacked;
};

}  // namespace veltro

