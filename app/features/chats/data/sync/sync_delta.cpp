#include "features/chats/data/sync/sync_delta.h"

#include "core/logging/log_categories.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync/sync_reads.h"

#include <algorithm>
#include <vector>

namespace veltro {

SyncDelta::SyncDelta(SyncContext& context, SyncReads& reads) : m_ctx(context), m_reads(reads) {}

QCoro::Task<> SyncDelta::runDeltaSync() {
    if (m_running || m_ctx.disposed()) co_return;
    m_running = true;
    const auto ended = [this] {
        m_running = false;
        m_ranOnce = true;
        if (m_onRunEnded && !m_ctx.disposed()) m_onRunEnded();
    };
    try {
        do {
            m_again = false;
            co_await deltaSync();
        } while (m_again && !m_ctx.disposed());
    } catch (...) {
        ended();
        throw;
    }
    ended();
}

void SyncDelta::requestDeltaSync() {
    if (m_ctx.disposed() || !m_ctx.connected()) return;  // the next connection syncs anyway
    if (m_running) {
        m_again = true;
        return;
    }
    m_ctx.detach([this] { return runDeltaSync(); }, QStringLiteral("delta sync failed: "));
}

bool SyncDelta::refetchAfter(const QString& chatId, qint64 afterSeq) {
    const auto known = m_refetchAfter.constFind(chatId);
    if (known != m_refetchAfter.cend() && *known <= afterSeq) return false;
    m_refetchAfter.insert(chatId, afterSeq);
    return true;
}

namespace {
// The chat to store for one of the fetched list. Its read position is the highest known here.
// The list may have been fetched before messages, acknowledgements and reads the store holds
// by now: the stored preview, last seq and unread count stay when the list did not know them.
Chat mergeFetchedChat(const Chat& fetched, const std::optional<Chat>& stored,
                      std::optional<qint64> unackedRead) {
    Chat::Changes changes;
    qint64 readSeq = fetched.lastReadSeq;
    if (stored) readSeq = std::max(readSeq, stored->lastReadSeq);
    if (unackedRead) readSeq = std::max(readSeq, *unackedRead);
    if (readSeq != fetched.lastReadSeq) changes.lastReadSeq = readSeq;
    if (stored) {
        if (stored->lastSeq > fetched.lastSeq) {
            changes.lastSeq = stored->lastSeq;
            changes.unreadCount = stored->unreadCount;
        }
        const std::optional<LastMessagePreview>& shown = stored->lastMessage;
        const bool pendingIsNewest = shown && shown->seq < 0 && stored->lastSeq >= fetched.lastSeq;
        if (shown && (shown->seq > fetched.lastSeq || pendingIsNewest))
            changes.lastMessage = *shown;
    }
    Chat merged = fetched.copyWith(changes);
    merged.serverNow = fetched.serverNow;
    return merged;
}

qint64 newestUpdate(const QList<Message>& messages, qint64 from) {
    qint64 m = from;
    for (const Message& message : messages) {
        m = std::max(m, message.updatedAt ? message.updatedAt->millis() : 0);
    }
    return m;
}
}  // namespace

struct SyncDelta::ChatTurns {
    QList<Chat> chats;
    QHash<QString, SyncPosition> positions;  // as stored when the sync began
    qsizetype next = 0;
};

QCoro::Task<> SyncDelta::deltaSync() {
    const QList<Chat> serverChats = co_await m_ctx.api.getChats();
    if (m_ctx.disposed()) co_return;
    const QMap<QString, qint64> unacked = m_reads.unacked();
    const FetchedChatMerge merge = [unacked](const Chat& fetched,
                                             const std::optional<Chat>& stored) {
        const auto queued = unacked.constFind(fetched.id);
        return mergeFetchedChat(
            fetched, stored,
            queued != unacked.cend() ? std::optional<qint64>(*queued) : std::nullopt);
    };
    // Read and written in one step: an acknowledgement or message applied while the list was
    // on its way must not be overwritten with what the list said before it.
    const QList<Chat> taken = co_await m_ctx.store.mergeChats(serverChats, merge);
    QStringList locallyAhead;
    QList<QString> ids;
    ids.reserve(taken.size());
    for (qsizetype i = 0; i < taken.size(); ++i) {
        if (taken[i].lastReadSeq != serverChats[i].lastReadSeq) locallyAhead.append(taken[i].id);
        ids.append(serverChats[i].id);
    }
    if (m_ctx.disposed()) co_return;
    // Several chats at once: each one's history waits mostly on the server, not on this
    // process. Every chat still runs its own steps in order.
    auto turns = std::make_shared<ChatTurns>();
    turns->chats = serverChats;
    turns->positions = co_await m_ctx.store.syncPositions(ids);
    std::vector<QCoro::Task<>> running;
    const int inFlight =
        std::clamp<int>(int(serverChats.size()), 1, std::max(1, m_ctx.settings.chatsInFlight));
    running.reserve(std::size_t(inFlight));
    for (int i = 0; i < inFlight; ++i) running.push_back(syncChatsInTurn(turns));
    for (QCoro::Task<>& run : running) co_await std::move(run);
    for (const QString& chatId : locallyAhead) {
        if (m_ctx.disposed()) co_return;
        // Recounted from the stored position in one step of the store.
        co_await m_ctx.store.applyReadPosition(chatId, 0, m_ctx.me);
    }
}

QCoro::Task<> SyncDelta::syncChatsInTurn(std::shared_ptr<ChatTurns> turns) {
    while (turns->next < turns->chats.size() && !m_ctx.disposed()) {
        const Chat& chat = turns->chats[turns->next++];
        try {
            co_await syncChat(chat, turns->positions.value(chat.id));
        } catch (...) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("sync chat failed: ") + chat.id;  // the next chat follows
        }
    }
}

QCoro::Task<> SyncDelta::syncChat(Chat chat, std::optional<SyncPosition> from) {
    LocalStore& store = m_ctx.store;
    const int page = m_ctx.settings.historyPage;
    qint64 m = 0;
    if (!from) {
        from.emplace();
        from->lastSeq = co_await store.localLastSeq(chat.id);
        from->updateCursor = co_await store.getUpdateCursor(chat.id);
    }
    qint64 last = from->lastSeq;
    const std::optional<qint64> refetch = m_refetchAfter.contains(chat.id)
                                              ? std::optional(m_refetchAfter.value(chat.id))
                                              : std::nullopt;
    if (refetch) last = std::min(last, *refetch);
    if (last < chat.lastSeq) {
        if (last != 0 && chat.lastSeq - last <= m_ctx.settings.maxForwardGap) {
            while (true) {
                const QList<Message> got = co_await m_ctx.api.messagesAfter(chat.id, last);
                if (got.isEmpty() || m_ctx.disposed()) break;
                co_await store.upsertMessages(got);
                m = newestUpdate(got, m);
                last = got.last().seq;
                if (got.size() < page || last >= chat.lastSeq) break;
            }
        } else {
            if (last > 0) co_await store.clearConfirmedMessages(chat.id);
            const QList<Message> got =
                co_await m_ctx.api.messagesBefore(chat.id, chat.lastSeq + 1, page);
            if (!got.isEmpty()) {
                co_await store.upsertMessages(got);
                m = newestUpdate(got, m);
            }
        }
    }
    if (m_ctx.disposed()) co_return;
    // The hole is filled (or was dropped with the local history); a later failure notes its own.
    if (refetch && chat.lastSeq > *refetch && m_refetchAfter.value(chat.id, -1) == *refetch) {
        m_refetchAfter.remove(chat.id);
    }

    // Only this chat's sync moves its cursor: the one read before its history still holds.
    qint64 cursor = from->updateCursor;
    qint64 toStore = 0;
    if (cursor != 0) {
        // Changes are caught up from the cursor only; the newest update of freshly paged
        // messages must not move it past changes that were not fetched yet.
        for (int round = 0; round < m_ctx.settings.updateRounds; ++round) {
            const QList<Message> got = co_await m_ctx.api.messagesUpdatedAfter(chat.id, cursor);
            if (got.isEmpty() || m_ctx.disposed()) break;
            for (const Message& message : got) co_await applyServerUpdate(message);
            const qint64 reached = newestUpdate(got, cursor);
            if (reached <= cursor) break;
            cursor = reached;
            if (got.size() < page) break;
        }
        toStore = cursor;
    } else {
        const qint64 seeded = chat.serverNow ? chat.serverNow->millis() : 0;
        toStore = std::max(seeded, m);
    }
    if (toStore > 0) co_await store.setUpdateCursor(chat.id, toStore);
}

namespace {
// Whether the stored message already holds a later change than the fetched one: an edit or a
// deletion that came by event while the page was on its way. A deletion is never undone.
bool storedIsNewer(const Message& stored, const Message& fetched) {
    if (stored.deletedAt) return !fetched.deletedAt;
    if (fetched.deletedAt) return false;
    return stored.editedAt && (!fetched.editedAt || *fetched.editedAt < *stored.editedAt);
}
}  // namespace

QCoro::Task<> SyncDelta::applyServerUpdate(Message message) {
    if (message.seq <= 0) co_return;
    const std::optional<Message> stored =
        co_await m_ctx.store.findBySeq(message.chatId, message.seq);
    if (!stored || storedIsNewer(*stored, message)) co_return;
    message.readCount = stored->readCount;
    co_await m_ctx.store.upsertMessage(message);
}

QCoro::Task<bool> SyncDelta::loadOlderMessages(QString chatId) {
    const qint64 first = co_await m_ctx.store.localFirstSeq(chatId);
    if (first <= 1) co_return false;
    const int page = m_ctx.settings.historyPage;
    const QList<Message> got = co_await m_ctx.api.messagesBefore(chatId, first, page);
    if (!got.isEmpty()) co_await m_ctx.store.upsertMessages(got);
    co_return got.size() >= page;
}

QCoro::Task<bool> SyncDelta::ensureMessageLoaded(QString chatId, qint64 seq) {
    if (co_await m_ctx.store.findBySeq(chatId, seq)) co_return true;
    try {
        const QList<Message> got =
            co_await m_ctx.api.messagesBefore(chatId, seq + 1, m_ctx.settings.jumpPage);
        if (!got.isEmpty()) co_await m_ctx.store.upsertMessages(got);
    } catch (...) {
        // The answer comes from the store either way.
    }
    co_return (co_await m_ctx.store.findBySeq(chatId, seq)).has_value();
}

}  // namespace veltro
