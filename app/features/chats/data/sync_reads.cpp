// Read positions with their offline queue, read counts and presence.
#include "features/chats/data/sync_service.h"

#include "core/async/start_detached.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/sync_log.h"

#include <QCoroSignal>

namespace veltro {

// The first caller loads the stored queue; callers arriving during that load wait for
// unackedLoadFinished, and later ones return at once. A store that is absent or throws still leads
// to the loaded state with nothing added, so waiters are not left hanging.
QCoro::Task<> SyncService::ensureUnackedLoaded() {
    if (m_unackedLoad == LoadState::loaded) co_return;
    if (m_unackedLoad == LoadState::loading) {
        while (m_unackedLoad != LoadState::loaded)
            co_await qCoro(this, &SyncService::unackedLoadFinished);
        co_return;
    }
    // Set before the first suspension, so a second caller waits instead of loading again.
    m_unackedLoad = LoadState::loading;
    UnackedReads stored;
    try {
        if (m_unackedStore) stored = co_await m_unackedStore->load();
    } catch (...) {
        // An unreadable queue counts as empty.
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Reads queued while the load was suspended are already in the map, so the higher position
        // wins: 40 stored against 45 in memory keeps 45, and a chat missing from memory takes 40.
        m_unacked[it.key()] = std::max(m_unacked.value(it.key(), it.value()), it.value());
    }
    m_unackedLoad = LoadState::loaded;
    emit unackedLoadFinished();
}

// A queued position only rises here: with 50 queued, 48 is ignored without a save and 52 replaces
// it.
void SyncService::queueUnackedRead(const QString& chatId, qint64 seq) {
    const auto it = m_unacked.constFind(chatId);
    if (it != m_unacked.cend() && it.value() >= seq) return;
    m_unacked[chatId] = seq;
    saveUnacked();
}

void SyncService::saveUnacked() {
    // A disposed session's reads must not come back after its data was cleared.
    if (!m_unackedStore || m_disposed) return;
    startDetached(m_unackedStore->save(m_unacked), [](const QString& error) {
        qCDebug(lcSync).noquote() << QStringLiteral("unacked reads save failed: ") + error;
    });
}

QCoro::Task<> SyncService::flushUnackedReads() {
    if (!connected() || m_unacked.isEmpty() || m_disposed) co_return;
    // The loop suspends and markRead may change m_unacked meanwhile, so it walks a copy whose
    // iterators stay valid.
    const UnackedReads snapshot = m_unacked;
    bool removed = false;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        qint64 value = it.value();
        const std::optional<Chat> chat = co_await m_store.getChat(it.key());
        // The local position may have moved past the queued one: with 40 queued and 55 in the
        // store, 55 is sent.
        if (chat && chat->lastReadSeq > value) value = chat->lastReadSeq;
        const bool acked = co_await m_ws.markRead(it.key(), value);
        if (!acked) continue;
        // Looked up again after the wait: the entry may be gone, or raised to 60 while 55 was
        // being acknowledged, and then it stays for a later flush.
        const auto current = m_unacked.constFind(it.key());
        if (current == m_unacked.cend()) continue;
        if (value >= current.value()) {
            m_unacked.remove(it.key());
            removed = true;
        }
    }
    if (removed) saveUnacked();
}

// The local position moves first, with or without a connection. Then the server is told; if it
// can't be reached or doesn't acknowledge, the read goes to the queue for flushUnackedReads.
QCoro::Task<> SyncService::markRead(QString chatId, qint64 seq) {
    // Position and recount in one step: a message arriving meanwhile is counted, not lost.
    if (!m_disposed) co_await m_store.applyReadPosition(chatId, seq, m_me);
    if (!connected()) {
        queueUnackedRead(chatId, seq);
        co_return;
    }
    const bool acked = co_await m_ws.markRead(chatId, seq);
    if (acked) {
        // A higher position queued earlier (a timed-out read) still has to reach the server.
        const auto queued = m_unacked.constFind(chatId);
        if (queued != m_unacked.cend() && queued.value() <= seq) {
            m_unacked.remove(chatId);
            saveUnacked();
        }
    } else {
        queueUnackedRead(chatId, seq);
    }
}

// A read by this user moves their own position. In a one-to-one chat other reads, also those
// without a userId, move the peer's; in groups and channels they move no position and just lead to
// a recount.
QCoro::Task<> SyncService::onRead(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto userId = json_read::optionalText(payload, "userId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const std::optional<Chat> chat = co_await m_store.getChat(*chatId);
    if (!chat || m_disposed) co_return;
    const bool groupLike = chat->isGroup() || chat->isChannel();
    if (userId && *userId == m_me) {
        co_await m_store.applyReadPosition(*chatId, *seq, m_me);
    } else if (!groupLike) {
        const qint64 peerSeq = *seq;
        // Compares with the chat handed to the callback, not the copy read earlier, so a late
        // event with 30 yields no change against a stored 35.
        const ChatChange raise = [peerSeq](const Chat& stored) -> std::optional<Chat::Changes> {
            if (stored.peerLastReadSeq >= peerSeq) return std::nullopt;
            return Chat::Changes{.peerLastReadSeq = peerSeq};
        };
        co_await m_store.updateChat(*chatId, raise);
    }
    if (groupLike) scheduleReadCountRefresh(*chatId);
}

// Each call drops the chat's waiting timer and starts the delay anew, so a burst of reads ends in
// one request after the last of them. The timers have no parent; the map holds them until they
// fire or are replaced.
void SyncService::scheduleReadCountRefresh(const QString& chatId) {
    if (m_disposed) return;
    delete m_readCountTimers.take(chatId);
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(m_settings.readCountDelay);
    connect(timer, &QTimer::timeout, this, [this, chatId] {
        // The timer is still emitting its signal here, so it is deleted later from the event loop
        // rather than at once.
        if (QTimer* t = m_readCountTimers.take(chatId)) t->deleteLater();
        detach([chatId](auto self) { return self->refreshReadCounts(chatId); });
    });
    m_readCountTimers.insert(chatId, timer);
    timer->start();
}

QCoro::Task<> SyncService::refreshReadCounts(QString chatId) {
    try {
        const qint64 top = co_await m_store.newestVisibleSeq(chatId);
        if (top < 1) co_return;
        // With a span of 100, a newest seq of 500 asks from 400, while one of 30 asks from 1,
        // since the start is held at 1 or above.
        const qint64 from = std::max<qint64>(1, top - m_settings.readCountSpan);
        const ReadCounts counts = co_await m_api.readCounts(chatId, from, top);
        if (!m_disposed) co_await m_store.applyReadCounts(chatId, counts);
    } catch (...) {
        // The counts are refreshed again after the next read event.
    }
}

QCoro::Task<> SyncService::refreshPresence() {
    if (!connected() || m_disposed) co_return;
    const QList<Chat> chats = co_await m_store.getChats();
    QStringList ids;
    for (const Chat& chat : chats) {
        if (chat.isGroup() || chat.isChannel()) continue;
        const std::optional<User> peer = chat.peer(m_me);
        // One peer can turn up in several chats, yet is asked for once.
        if (!peer || peer->id == m_me || ids.contains(peer->id)) continue;
        ids.append(peer->id);
    }
    if (ids.isEmpty()) co_return;
    try {
        const QJsonObject answer = co_await m_ws.getPresence(ids);
        const Json reply = fromQJson(answer);
        const Json* list = json_read::find(reply, "presences");
        if (!list || !list->is_array()) co_return;
        for (const Json& entry : *list) {
            if (!entry.is_object()) continue;
            if (const auto userId = json_read::optionalText(entry, "userId")) {
                setPresence(*userId, Presence::fromJson(entry));
            }
        }
    } catch (...) {
        // Presence comes again with the next connection and with every presence event.
    }
}

QCoro::Task<> SyncService::applyPresence(Json payload) {
    const auto userId = json_read::optionalText(payload, "userId");
    if (!userId) co_return;
    const Presence presence = Presence::fromJson(payload);
    if (!m_presence.contains(*userId)) {
        // The map keeps only people the user shares a chat with; anyone else's presence would
        // grow it without bound.
        const QList<Chat> chats = co_await m_store.getChats();
        const bool known = std::any_of(chats.begin(), chats.end(), [&](const Chat& chat) {
            return std::any_of(chat.members.begin(), chat.members.end(),
                               [&](const User& member) { return member.id == *userId; });
        });
        if (!known) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("presence of a user in no chat dropped: ") + *userId;
            co_return;
        }
        if (m_disposed) co_return;
    }
    setPresence(*userId, presence);
}

// The signal carries the whole map, not the single change. After disposal the entry is still
// stored, but no signal goes out.
void SyncService::setPresence(const QString& userId, const Presence& presence) {
    m_presence.insert(userId, presence);
    if (!m_disposed) emit presenceChanged(m_presence);
}

}  // namespace veltro
