#include "features/chats/data/sync_service.h"

#include "core/async/start_detached.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/sync_log.h"

#include <QCoroSignal>

#include <algorithm>

namespace veltro {

SyncService::SyncService(ChatsApi& api, QString myUserId, LocalStore& store,
                         std::shared_ptr<UnackedReadsStore> unackedReads, UploadService* uploads,
                         WsClient& ws, SyncSettings settings, QObject* parent)
    : QObject(parent),
      m_api(api),
      m_store(store),
      m_ws(ws),
      m_uploads(uploads),
      m_unackedStore(std::move(unackedReads)),
      m_me(std::move(myUserId)),
      m_settings(settings),
      m_events(settings.eventsInFlight) {
    qRegisterMetaType<NewForeignMessage>();
    qRegisterMetaType<PresenceMap>();
}

SyncService::~SyncService() { qDeleteAll(m_readCountTimers); }

bool SyncService::connected() const { return m_ws.state() == WsState::connected; }

void SyncService::detach(std::function<QCoro::Task<>(std::shared_ptr<SyncService>)> work,
                         QString failureLine) {
    auto self = shared_from_this();
    auto run = [](std::shared_ptr<SyncService> self,
                  std::function<QCoro::Task<>(std::shared_ptr<SyncService>)> work)
        -> QCoro::Task<> { co_await work(self); };
    if (failureLine.isEmpty()) {
        startDetached(run(self, std::move(work)));
    } else {
        startDetached(run(self, std::move(work)), [failureLine](const QString& error) {
            qCDebug(lcSync).noquote() << failureLine + error;
        });
    }
}

void SyncService::start() {
    if (m_started || m_disposed) return;
    m_started = true;
    m_stateSubscription = connect(&m_ws, &WsClient::states, this, [this](WsState state) {
        if (state != WsState::connected || m_disposed) return;
        ++m_connection;
        detach([](auto self) { return self->onConnected(); });
    });
    m_eventSubscription = connect(&m_ws, &WsClient::events, this, [this](const QJsonObject& frame) {
        if (!m_disposed) queueEvent(frame);
    });
    m_ws.start();
    detach([](auto self) { return self->initialLoad(); });
}

QCoro::Task<> SyncService::initialLoad() {
    try {
        // Runs as the service starts: every pending message older than this one's start lost
        // its send with an earlier process.
        const int orphans = co_await m_store.failOrphanedPendingMessages(DateTime::now());
        if (orphans > 0) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("unsent messages of an earlier run marked failed: %1").arg(orphans);
        }
    } catch (...) {
        // Left pending; the next start tries again.
    }
    try {
        co_await ensureUnackedLoaded();
        co_await flushUnackedReads();
        co_await runDeltaSync();
    } catch (...) {
        // The initial load is best effort; the next connection syncs again.
    }
}

QCoro::Task<> SyncService::onConnected() {
    co_await ensureUnackedLoaded();
    co_await flushUnackedReads();
    co_await runDeltaSync();
    co_await flushOutbox();
    co_await refreshPresence();
}

QCoro::Task<> SyncService::runDeltaSync() {
    if (m_deltaSyncRunning || m_disposed) co_return;
    m_deltaSyncRunning = true;
    try {
        do {
            m_deltaSyncAgain = false;
            co_await deltaSync();
        } while (m_deltaSyncAgain && !m_disposed);
    } catch (...) {
        m_deltaSyncRunning = false;
        throw;
    }
    m_deltaSyncRunning = false;
}

void SyncService::requestDeltaSync() {
    if (m_disposed || !connected()) return;  // the next connection syncs anyway
    if (m_deltaSyncRunning) {
        m_deltaSyncAgain = true;
        return;
    }
    detach([](auto self) { return self->runDeltaSync(); }, QStringLiteral("delta sync failed: "));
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
        if (shown && (shown->seq > fetched.lastSeq || pendingIsNewest)) changes.lastMessage = *shown;
    }
    Chat merged = fetched.copyWith(changes);
    merged.serverNow = fetched.serverNow;
    return merged;
}
}  // namespace

QCoro::Task<> SyncService::deltaSync() {
    const QList<Chat> serverChats = co_await m_api.getChats();
    if (m_disposed) co_return;
    const QMap<QString, qint64> unacked = m_unacked;
    const FetchedChatMerge merge = [unacked](const Chat& fetched,
                                             const std::optional<Chat>& stored) {
        const auto queued = unacked.constFind(fetched.id);
        return mergeFetchedChat(fetched, stored,
                                queued != unacked.cend() ? std::optional<qint64>(*queued)
                                                         : std::nullopt);
    };
    // Read and written in one step: an acknowledgement or message applied while the list was
    // on its way must not be overwritten with what the list said before it.
    const QList<Chat> taken = co_await m_store.mergeChats(serverChats, merge);
    QStringList locallyAhead;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        if (taken[i].lastReadSeq != serverChats[i].lastReadSeq) locallyAhead.append(taken[i].id);
    }
    for (const Chat& chat : serverChats) {
        if (m_disposed) co_return;
        try {
            co_await syncChat(chat);
        } catch (...) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("sync chat failed: ") + chat.id;  // the next chat follows
        }
    }
    for (const QString& chatId : locallyAhead) {
        if (m_disposed) co_return;
        // Recounted from the stored position in one step of the store.
        co_await m_store.applyReadPosition(chatId, 0, m_me);
    }
}

namespace {
qint64 newestUpdate(const QList<Message>& messages, qint64 from) {
    qint64 m = from;
    for (const Message& message : messages) {
        m = std::max(m, message.updatedAt ? message.updatedAt->millis() : 0);
    }
    return m;
}
}  // namespace

QCoro::Task<> SyncService::syncChat(Chat chat) {
    const int page = m_settings.historyPage;
    qint64 m = 0;
    qint64 last = co_await m_store.localLastSeq(chat.id);
    const std::optional<qint64> refetch =
        m_refetchAfter.contains(chat.id) ? std::optional(m_refetchAfter.value(chat.id)) : std::nullopt;
    if (refetch) last = std::min(last, *refetch);
    if (last < chat.lastSeq) {
        if (last != 0 && chat.lastSeq - last <= m_settings.maxForwardGap) {
            while (true) {
                const QList<Message> got = co_await m_api.messagesAfter(chat.id, last);
                if (got.isEmpty() || m_disposed) break;
                co_await m_store.upsertMessages(got);
                m = newestUpdate(got, m);
                last = got.last().seq;
                if (got.size() < page || last >= chat.lastSeq) break;
            }
        } else {
            if (last > 0) co_await m_store.clearConfirmedMessages(chat.id);
            const QList<Message> got =
                co_await m_api.messagesBefore(chat.id, chat.lastSeq + 1, page);
            if (!got.isEmpty() && !m_disposed) {
                co_await m_store.upsertMessages(got);
                m = newestUpdate(got, m);
            }
        }
    }
    if (m_disposed) co_return;
    // The hole is filled (or was dropped with the local history); a later failure notes its own.
    if (refetch && chat.lastSeq > *refetch && m_refetchAfter.value(chat.id, -1) == *refetch) {
        m_refetchAfter.remove(chat.id);
    }

    qint64 cursor = co_await m_store.getUpdateCursor(chat.id);
    qint64 toStore = 0;
    if (cursor != 0) {
        // Changes are caught up from the cursor only; the newest update of freshly paged
        // messages must not move it past changes that were not fetched yet.
        for (int round = 0; round < m_settings.updateRounds; ++round) {
            const QList<Message> got = co_await m_api.messagesUpdatedAfter(chat.id, cursor);
            if (got.isEmpty() || m_disposed) break;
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
    if (toStore > 0 && !m_disposed) co_await m_store.setUpdateCursor(chat.id, toStore);
}

QCoro::Task<> SyncService::applyServerUpdate(Message message) {
    if (message.seq <= 0) co_return;
    const std::optional<Message> stored = co_await m_store.findBySeq(message.chatId, message.seq);
    if (!stored || m_disposed) co_return;
    message.readCount = stored->readCount;
    co_await m_store.upsertMessage(message);
}

QCoro::Task<qint64> SyncService::localUnreadCount(QString chatId, qint64 readSeq) {
    co_return co_await m_store.countUnread(chatId, readSeq, m_me);
}

QCoro::Task<bool> SyncService::loadOlderMessages(QString chatId) {
    const qint64 first = co_await m_store.localFirstSeq(chatId);
    if (first <= 1) co_return false;
    const QList<Message> got = co_await m_api.messagesBefore(chatId, first, m_settings.historyPage);
    if (!got.isEmpty() && !m_disposed) co_await m_store.upsertMessages(got);
    co_return got.size() >= m_settings.historyPage;
}

QCoro::Task<bool> SyncService::ensureMessageLoaded(QString chatId, qint64 seq) {
    if (co_await m_store.findBySeq(chatId, seq)) co_return true;
    try {
        const QList<Message> got = co_await m_api.messagesBefore(chatId, seq + 1, m_settings.jumpPage);
        if (!got.isEmpty() && !m_disposed) co_await m_store.upsertMessages(got);
    } catch (...) {
        // The answer comes from the store either way.
    }
    co_return (co_await m_store.findBySeq(chatId, seq)).has_value();
}

QCoro::Task<> SyncService::dispose() {
    if (m_disposed) co_return;
    m_disposed = true;
    disconnect(m_stateSubscription);
    disconnect(m_eventSubscription);
    m_events.clear();
    m_openBatches.clear();
    qDeleteAll(m_readCountTimers);
    m_readCountTimers.clear();
    co_return;
}

}  // namespace veltro
