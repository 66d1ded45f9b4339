/*
 * Moves read positions between the user, the local store and the server. An own read is written to
 * the store, queued in the map of unacknowledged reads and sent; it leaves the map once the server
 * has taken a position at least as high. The map is merged with the saved one by
 * ensureUnackedLoaded, and flushUnackedReads sends what is left when there is a connection. Read
 * events go the other way: they update the stored positions and, for groups and channels, start a
 * timer per chat that ends in a fetch of read counts.
 */
#include "features/chats/data/sync/sync_reads.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/sync_context.h"

#include <QTimer>

namespace veltro {

SyncReads::SyncReads(SyncContext& context, std::shared_ptr<UnackedReadsStore> unackedStore)
    : m_ctx(context), m_unackedStore(std::move(unackedStore)) {}

SyncReads::~SyncReads() {
    dispose();
}

void SyncReads::dispose() {
    // The timeout handlers capture this and use their timer as context object, so deleting the
    // timers also cuts off the handlers. Clearing the hash lets the destructor repeat the call
    // after an explicit dispose.
    qDeleteAll(m_readCountTimers);
    m_readCountTimers.clear();
}

QCoro::Task<> SyncReads::ensureUnackedLoaded() {
    if (m_unackedLoad == LoadState::loaded) co_return;
    // A caller that comes during the load parks on its own OneShot, which the loading caller
    // finishes at the end.
    if (m_unackedLoad == LoadState::loading) {
        const auto loaded = std::make_shared<OneShot>();
        m_loadWaiters.append(loaded);
        co_await loaded->wait();
        co_return;
    }
    m_unackedLoad = LoadState::loading;
    UnackedReads stored;
    try {
        if (m_unackedStore) stored = co_await m_unackedStore->load();
    } catch (...) {
        // An unreadable queue counts as empty.
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Reads may have been queued while the load was running, so the higher position wins: 40
        // from the store and 45 in memory give 45.
        m_unacked[it.key()] = std::max(m_unacked.value(it.key(), it.value()), it.value());
    }
    m_unackedLoad = LoadState::loaded;
    // The list is emptied before anyone is resumed, so a resumed caller cannot change the list
    // being walked.
    for (const auto& waiter : std::exchange(m_loadWaiters, {})) waiter->finish();
}

void SyncReads::queueUnackedRead(const QString& chatId, qint64 seq) {
    const auto it = m_unacked.constFind(chatId);
    // A queued position only rises: with 50 queued, 48 is dropped without a save.
    if (it != m_unacked.cend() && it.value() >= seq) return;
    m_unacked[chatId] = seq;
    saveUnacked();
}

void SyncReads::saveUnacked() {
    // A disposed session's reads must not come back after its data was cleared.
    if (!m_unackedStore || m_ctx.disposed()) return;
    startDetached(m_unackedStore->save(m_unacked), [](const QString& error) {
        qCDebug(lcSync).noquote() << QStringLiteral("unacked reads save failed: ") + error;
    });
}

QCoro::Task<> SyncReads::flushUnackedReads() {
    if (!m_ctx.connected() || m_unacked.isEmpty() || m_ctx.disposed()) co_return;
    // The loop waits on the store and the socket, and the map may change meanwhile; a copy keeps
    // the iterators valid.
    const UnackedReads snapshot = m_unacked;
    bool removed = false;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        qint64 value = it.value();
        const std::optional<Chat> chat = co_await m_ctx.store.getChat(it.key());
        if (m_ctx.disposed()) co_return;
        // The store may be ahead of the queue: with 40 queued and 52 stored, 52 is sent.
        if (chat && chat->lastReadSeq > value) value = chat->lastReadSeq;
        const bool acked = co_await m_ctx.ws.markRead(it.key(), value);
        if (!acked) continue;
        const auto current = m_unacked.constFind(it.key());
        if (current == m_unacked.cend()) continue;
        // A position queued during the wait stays if it is higher: after sending 52, a queued 55
        // is kept.
        if (value >= current.value()) {
            m_unacked.remove(it.key());
            removed = true;
        }
    }
    if (removed) saveUnacked();
}

QCoro::Task<> SyncReads::markRead(QString chatId, qint64 seq) {
    // Position and recount in one step: a message arriving meanwhile is counted, not lost.
    co_await m_ctx.store.applyReadPosition(chatId, seq, m_ctx.me);
    if (m_ctx.disposed()) co_return;
    // Queued until the server acknowledges it: when the connection drops before the reply, the
    // next connection sends it at once instead of after this request has timed out.
    queueUnackedRead(chatId, seq);
    if (!m_ctx.connected()) co_return;
    if (!co_await m_ctx.ws.markRead(chatId, seq)) co_return;
    // A higher position queued meanwhile still has to reach the server.
    const auto queued = m_unacked.constFind(chatId);
    if (queued != m_unacked.cend() && queued.value() <= seq) {
        m_unacked.remove(chatId);
        saveUnacked();
    }
}

QCoro::Task<> SyncReads::onRead(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto userId = json_read::optionalText(payload, "userId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const std::optional<Chat> chat = co_await m_ctx.store.getChat(*chatId);
    if (!chat || m_ctx.disposed()) co_return;
    const bool groupLike = chat->isGroup() || chat->isChannel();
    if (userId && *userId == m_ctx.me) {
        co_await m_ctx.store.applyReadPosition(*chatId, *seq, m_ctx.me);
    } else if (!groupLike) {
        const qint64 peerSeq = *seq;
        const ChatChange raise = [peerSeq](const Chat& stored) -> std::optional<Chat::Changes> {
            // Compared with the chat the store hands in: with 30 stored, an event for 28 changes
            // nothing.
            if (stored.peerLastReadSeq >= peerSeq) return std::nullopt;
            return Chat::Changes{.peerLastReadSeq = peerSeq};
        };
        co_await m_ctx.store.updateChat(*chatId, raise);
    }
    if (groupLike) scheduleReadCountRefresh(*chatId);
}

void SyncReads::scheduleReadCountRefresh(const QString& chatId) {
    if (m_ctx.disposed()) return;
    // Each new read event restarts the chat's delay, so a burst ends in one refresh.
    delete m_readCountTimers.take(chatId);
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(m_ctx.settings.readCountDelay);
    QObject::connect(timer, &QTimer::timeout, timer, [this, chatId] {
        // The timer is still emitting here, so it is taken out of the hash and deleted later, not
        // at once.
        if (QTimer* t = m_readCountTimers.take(chatId)) t->deleteLater();
        m_ctx.detach([this, chatId] { return refreshReadCounts(chatId); });
    });
    m_readCountTimers.insert(chatId, timer);
    timer->start();
}

QCoro::Task<> SyncReads::refreshReadCounts(QString chatId) {
    try {
        const qint64 top = co_await m_ctx.store.newestVisibleSeq(chatId);
        if (top < 1) co_return;
        // With a span of 100, a top of 500 asks for 400 to 500, and a top of 30 for 1 to 30.
        const qint64 from = std::max<qint64>(1, top - m_ctx.settings.readCountSpan);
        const ReadCounts counts = co_await m_ctx.api.readCounts(chatId, from, top);
        co_await m_ctx.store.applyReadCounts(chatId, counts);
    } catch (...) {
        // The counts are refreshed again after the next read event.
    }
}

QCoro::Task<qint64> SyncReads::localUnreadCount(QString chatId, qint64 readSeq) {
    co_return co_await m_ctx.store.countUnread(chatId, readSeq, m_ctx.me);
}

}  // namespace veltro
