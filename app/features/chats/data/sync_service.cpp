/*
 * Offers one QObject for chat synchronisation and leaves the work to the parts it owns, which
 * share a context holding the store, the socket and the disposed state. Listening begins with
 * start, which watches connection states and socket frames, opens the socket and sets off the
 * initial load. Frames pass through a queue, while a new connection triggers a fixed run from
 * unacknowledged reads to presence. Public calls are handed to the part concerned, some of them
 * through keepingService. dispose ends the listening and clears the queue.
 */
#include "features/chats/data/sync_service.h"

#include "core/logging/log_categories.h"
#include "core/ws/ws_client.h"
#include "core/ws/ws_event_router.h"
#include "features/chats/data/message_frames.h"
#include "features/chats/data/sync/sync_changes.h"
#include "features/chats/data/sync/sync_delta.h"
#include "features/chats/data/sync/sync_event_queue.h"
#include "features/chats/data/sync/sync_events.h"
#include "features/chats/data/sync/sync_incoming.h"
#include "features/chats/data/sync/sync_locations.h"
#include "features/chats/data/sync/sync_outbox.h"
#include "features/chats/data/sync/sync_outbox_sender.h"
#include "features/chats/data/sync/sync_presence.h"
#include "features/chats/data/sync/sync_reads.h"
#include "features/chats/data/sync/sync_sender.h"

namespace veltro {

// In the order they are built: each part reaches only parts built before it.
struct SyncService::Parts {
    // The user id is moved into the context and unackedReads into reads, so a later initialiser
    // must not use either parameter again.
    Parts(SyncService& service, ChatsApi& api, LocalStore& store, WsClient& ws, QString me,
          SyncSettings settings, std::shared_ptr<UnackedReadsStore> unackedReads,
          UploadService* uploads)
        : context(service, api, store, ws, std::move(me), settings),
          reads(context, std::move(unackedReads)),
          presence(context),
          delta(context, reads),
          sender(context),
          outboxSender(context, sender, uploads),
          locations(context, sender),
          outbox(context, sender, outboxSender, locations),
          changes(context, delta),
          incoming(context, sender, delta),
          events(context, sender, incoming, reads, presence, service.onFoldersChanged),
          queue(context, events, incoming) {}

    // C++ builds members in this declared order, whatever the initialiser list says, and destroys
    // them in reverse. delta takes reads, for example, so moving reads below it would hand over an
    // object not yet built. A new part belongs below the parts its constructor takes.
    SyncContext context;
    SyncReads reads;
    SyncPresence presence;
    SyncDelta delta;
    SyncSender sender;
    OutboxSender outboxSender;
    SyncLocations locations;
    SyncOutbox outbox;
    SyncChanges changes;
    SyncIncoming incoming;
    SyncEvents events;
    SyncEventQueue queue;
};

// Opens no connection and claims no event itself; that waits for start.
SyncService::SyncService(ChatsApi& api, QString myUserId, LocalStore& store,
                         std::shared_ptr<UnackedReadsStore> unackedReads, UploadService* uploads,
                         WsClient& ws, SyncSettings settings, QObject* parent)
    : QObject(parent),
      m_parts(std::make_unique<Parts>(*this, api, store, ws, std::move(myUserId), settings,
                                      std::move(unackedReads), uploads)) {
    // Registered so that these types can travel as signal arguments through queued connections.
    qRegisterMetaType<NewForeignMessage>();
    qRegisterMetaType<PresenceMap>();
    // Passes the end of a delta run on as this object's own signal, so listeners need not know the
    // part.
    m_parts->delta.setOnRunEnded([this] { emit deltaSyncEnded(); });
}

// Defaulted here because Parts is a complete type in this file, which the unique_ptr needs to
// delete it.
SyncService::~SyncService() = default;

// Takes effect once: a second call, or one after disposal, does nothing. The handlers are in place
// before the socket starts, so its first state and frames are not missed.
void SyncService::start() {
    SyncContext& context = m_parts->context;
    if (m_started || context.disposed()) return;
    m_started = true;
    // The connection is kept so that dispose can cut it. A connected state is counted before
    // onConnected is detached, so that work begins under the new count; a disconnected state is
    // passed to presence and starts no run.
    m_stateSubscription = connect(&context.ws, &WsClient::states, this, [this](WsState state) {
        SyncContext& context = m_parts->context;
        if (context.disposed()) return;
        if (state == WsState::disconnected) m_parts->presence.connectionLost();
        if (state != WsState::connected) return;
        context.countConnection();
        context.detach([this] { return onConnected(); });
    });
    // The service claims every type of its events' table; "message" frames it shares with the
    // typing signs.
    m_eventClaims = std::make_unique<QObject>();
    // Claimed types and the shared message frames both end in this handler, so a single queue
    // takes in the two routes.
    const auto queue = [this](const QJsonObject& frame) { m_parts->queue.queueEvent(frame); };
    WsEventRouter& router = context.ws.eventRouter();
    for (const QString& type : m_parts->events.types()) {
        if (type != MessageFrames::frameType()) router.claim(type, m_eventClaims.get(), queue);
    }
    // m_eventClaims is the context object of this connection, so resetting it in dispose ends the
    // connection too.
    connect(&MessageFrames::of(router), &MessageFrames::arrived, m_eventClaims.get(), queue);
    context.ws.start();
    // Detached rather than awaited, so start returns without waiting for it; the load does not
    // wait for the connected state either.
    context.detach([this] { return initialLoad(); });
}

// The two try blocks are separate so that a failure to mark old messages does not keep the reads
// and the delta run from going ahead.
QCoro::Task<> SyncService::initialLoad() {
    try {
        // Runs as the service starts: every pending message older than this one's start lost
        // its send with an earlier process.
        const int orphans =
            co_await m_parts->context.store.failOrphanedPendingMessages(DateTime::now());
        if (orphans > 0) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("unsent messages of an earlier run marked failed: %1")
                       .arg(orphans);
        }
    } catch (...) {
        // Left pending; the next start tries again.
    }
    // The first failure ends this block, so a flush that throws also skips the delta run.
    try {
        co_await m_parts->reads.ensureUnackedLoaded();
        co_await m_parts->reads.flushUnackedReads();
        co_await m_parts->delta.runDeltaSync();
    } catch (...) {
        // The initial load is best effort; the next connection syncs again.
    }
}

// The steps are awaited one after another, and an exception skips those after it. Stored reads
// have to be loaded before the flush, or it would not see them. The outbox waits for the delta run
// to finish, and presence comes last, so a long outbox delays it.
QCoro::Task<> SyncService::onConnected() {
    co_await m_parts->reads.ensureUnackedLoaded();
    co_await m_parts->reads.flushUnackedReads();
    co_await m_parts->delta.runDeltaSync();
    co_await m_parts->outboxSender.flushOutbox();
    co_await m_parts->presence.refreshPresence();
}

// The context is marked first, so a second call returns at once and work that resumes later finds
// it disposed. Listening ends before the queue is cleared, so that frames do not refill it. There
// is no co_await, so the steps run without a break between them.
QCoro::Task<> SyncService::dispose() {
    if (m_parts->context.disposed()) co_return;
    // From here on the store drops every write and nothing is published.
    m_parts->context.dispose();
    disconnect(m_stateSubscription);
    m_eventClaims.reset();
    m_parts->queue.clear();
    m_parts->reads.dispose();
    co_return;
}

// True from the first step of dispose on, since that marks the context before the rest is torn
// down.
bool SyncService::isDisposed() const {
    return m_parts->context.disposed();
}
bool SyncService::isDeltaSyncRunning() const {
    return m_parts->delta.isRunning();
}
bool SyncService::hasSyncedOnce() const {
    return m_parts->delta.hasRunOnce();
}

// Like the other plain forwards, this is no coroutine itself: it returns the part's own task, so
// no second coroutine frame is made.
QCoro::Task<> SyncService::deltaSync() {
    return m_parts->delta.deltaSync();
}
// The id is taken by value and moved on, so the caller's string need not outlive the call.
QCoro::Task<bool> SyncService::loadOlderMessages(QString chatId) {
    return m_parts->delta.loadOlderMessages(std::move(chatId));
}
QCoro::Task<bool> SyncService::ensureMessageLoaded(QString chatId, qint64 seq) {
    return m_parts->delta.ensureMessageLoaded(std::move(chatId), seq);
}

// Texts, media and forwards go through outbox, whereas locations and polls go to the locations
// part directly.
QCoro::Task<> SyncService::sendText(QString chatId, QString text,
                                    std::optional<qint64> replyToSeq) {
    return m_parts->outbox.sendText(std::move(chatId), std::move(text), replyToSeq);
}
QCoro::Task<> SyncService::sendMedia(QString chatId, PickedMedia media,
                                     std::optional<QString> caption,
                                     std::optional<qint64> replyToSeq,
                                     std::optional<QString> attachmentId,
                                     std::optional<QString> mediaGroupId) {
    return m_parts->outbox.sendMedia(std::move(chatId), std::move(media), std::move(caption),
                                     replyToSeq, std::move(attachmentId), std::move(mediaGroupId));
}
QCoro::Task<> SyncService::sendFile(QString chatId, PickedMedia media,
                                    std::optional<QString> caption,
                                    std::optional<qint64> replyToSeq) {
    return m_parts->outbox.sendFile(std::move(chatId), std::move(media), std::move(caption),
                                    replyToSeq);
}
QCoro::Task<> SyncService::sendAlbum(QString chatId, QList<AlbumItem> items,
                                     std::optional<QString> caption,
                                     std::optional<qint64> replyToSeq) {
    return m_parts->outbox.sendAlbum(std::move(chatId), std::move(items), std::move(caption),
                                     replyToSeq);
}
QCoro::Task<> SyncService::sendVoice(QString chatId, QString path, qint64 durationMs,
                                     qint64 sizeBytes, std::optional<qint64> replyToSeq) {
    return m_parts->outbox.sendVoice(std::move(chatId), std::move(path), durationMs, sizeBytes,
                                     replyToSeq);
}
QCoro::Task<> SyncService::sendVideoNote(QString chatId, PickedMedia media,
                                         std::optional<qint64> replyToSeq) {
    return m_parts->outbox.sendVideoNote(std::move(chatId), std::move(media), replyToSeq);
}
QCoro::Task<> SyncService::forwardMessage(Message message, QString targetChatId) {
    return m_parts->outbox.forwardMessage(std::move(message), std::move(targetChatId));
}
// Goes to outboxSender, not to outbox; it is the same call that onConnected makes after its delta
// run.
QCoro::Task<> SyncService::flushOutbox() {
    return m_parts->outboxSender.flushOutbox();
}
QCoro::Task<> SyncService::retryMessage(Message message) {
    return m_parts->outbox.retryMessage(std::move(message));
}
QCoro::Task<> SyncService::deleteLocalMessage(Message message) {
    return m_parts->outbox.deleteLocalMessage(std::move(message));
}

QCoro::Task<> SyncService::sendLocation(QString chatId, double lat, double lon,
                                        std::optional<qint64> replyToSeq) {
    return m_parts->locations.sendLocation(std::move(chatId), lat, lon, replyToSeq);
}
QCoro::Task<std::optional<qint64>> SyncService::sendLiveLocation(QString chatId, qint64 periodMs,
                                                                 double lat, double lon) {
    return m_parts->locations.sendLiveLocation(std::move(chatId), periodMs, lat, lon);
}
QCoro::Task<> SyncService::updateLiveLocation(QString chatId, qint64 seq, double lat, double lon,
                                              bool stop) {
    return m_parts->locations.updateLiveLocation(std::move(chatId), seq, lat, lon, stop);
}
// Polls are sent by the locations part, despite its name.
QCoro::Task<> SyncService::sendPoll(QString chatId, QString question, QStringList options,
                                    bool multi, bool anonymous) {
    return m_parts->locations.sendPoll(std::move(chatId), std::move(question), std::move(options),
                                       multi, anonymous);
}

// The arguments are copied into the lambda because this function may return before the work is
// done, and references to its parameters would then dangle. The same holds for the other calls
// given to keepingService.
QCoro::Task<> SyncService::markRead(QString chatId, qint64 seq) {
    return keepingService([this, chatId, seq] { return m_parts->reads.markRead(chatId, seq); });
}
QCoro::Task<> SyncService::refreshPresence() {
    return m_parts->presence.refreshPresence();
}
PresenceMap SyncService::presence() const {
    return m_parts->presence.presence();
}
// Returned by value, so the caller holds a snapshot that does not follow later changes to the
// queue.
QMap<QString, qint64> SyncService::unackedReads() const {
    return m_parts->reads.unacked();
}
QCoro::Task<qint64> SyncService::localUnreadCount(QString chatId, qint64 readSeq) {
    return m_parts->reads.localUnreadCount(std::move(chatId), readSeq);
}

QCoro::Task<> SyncService::editMessage(QString chatId, qint64 seq, QString text) {
    return keepingService(
        [this, chatId, seq, text] { return m_parts->changes.editMessage(chatId, seq, text); });
}
QCoro::Task<> SyncService::deleteMessage(QString chatId, qint64 seq) {
    return keepingService(
        [this, chatId, seq] { return m_parts->changes.deleteMessage(chatId, seq); });
}
QCoro::Task<> SyncService::hideMessageForMe(QString chatId, qint64 seq) {
    return keepingService(
        [this, chatId, seq] { return m_parts->changes.hideMessageForMe(chatId, seq); });
}
QCoro::Task<> SyncService::toggleReaction(QString chatId, qint64 seq, QString emoji) {
    return keepingService(
        [this, chatId, seq, emoji] { return m_parts->changes.toggleReaction(chatId, seq, emoji); });
}
QCoro::Task<> SyncService::pinMessage(QString chatId, qint64 seq) {
    return keepingService([this, chatId, seq] { return m_parts->changes.pinMessage(chatId, seq); });
}
QCoro::Task<> SyncService::unpinMessage(QString chatId) {
    return keepingService([this, chatId] { return m_parts->changes.unpinMessage(chatId); });
}
QCoro::Task<> SyncService::vote(QString pollId, QStringList optionIds) {
    return keepingService(
        [this, pollId, optionIds] { return m_parts->changes.vote(pollId, optionIds); });
}
// The three flags are handed on as given, empty ones included; what an empty one means is left to
// the changes part.
QCoro::Task<> SyncService::setChatState(QString chatId, std::optional<bool> pinned,
                                        std::optional<bool> muted, std::optional<bool> archived) {
    return keepingService([this, chatId, pinned, muted, archived] {
        return m_parts->changes.setChatState(chatId, pinned, muted, archived);
    });
}
// Yields a Chat, so it cannot use keepingService, whose work returns no value; the part's task is
// handed on directly.
QCoro::Task<Chat> SyncService::subscribeChannel(QString chatId) {
    return m_parts->changes.subscribeChannel(std::move(chatId));
}
QCoro::Task<> SyncService::unsubscribeChannel(QString chatId) {
    return keepingService([this, chatId] { return m_parts->changes.unsubscribeChannel(chatId); });
}
QCoro::Task<> SyncService::deleteChannel(QString chatId) {
    return keepingService([this, chatId] { return m_parts->changes.deleteChannel(chatId); });
}

// Takes a function rather than a task because a QCoro task starts running as soon as it is
// created; this way keepAlive receives the work before it has begun. std::function also requires
// that what the lambda captures can be copied.
QCoro::Task<> SyncService::keepingService(std::function<QCoro::Task<>()> work) {
    return m_parts->context.keepAlive(std::move(work));
}

// Hands the frame straight to events, past the queue used by the handlers set up in start, so it
// does not wait behind queued frames.
QCoro::Task<> SyncService::onEvent(QJsonObject frame) {
    return m_parts->events.onEvent(std::move(frame));
}

}  // namespace veltro
