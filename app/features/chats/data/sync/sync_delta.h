#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/message.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class SyncContext;
class SyncReads;

// Delta sync and history: after each connection the chat list and every chat's new and changed
// messages since its update cursor; older pages and jumps on request.
class SyncDelta {
public:
    SyncDelta(SyncContext& context, SyncReads& reads);

    QCoro::Task<> deltaSync();
    // The guarded delta sync: one at a time, once more when asked while running.
    QCoro::Task<> runDeltaSync();
    // Runs the guarded delta sync, or once more after the running one (it may have read the
    // chat list too early for what asked).
    void requestDeltaSync();
    bool isRunning() const { return m_running; }
    // Whether a guarded delta sync has ended since the start, well or not.
    bool hasRunOnce() const { return m_ranOnce; }
    // Called each time a guarded delta sync ends, well or not.
    void setOnRunEnded(std::function<void()> ended) { m_onRunEnded = std::move(ended); }
    // The chat's history and changes since `from` (its stored position; read when none).
    QCoro::Task<> syncChat(Chat chat, std::optional<SyncPosition> from = std::nullopt);
    // An incoming message at `afterSeq` + 1 could not be written: the chat's history is fetched
    // again from there, as the store's highest seq may lie above that hole. False when an
    // earlier point of the chat is noted already.
    bool refetchAfter(const QString& chatId, qint64 afterSeq);

    QCoro::Task<bool> loadOlderMessages(QString chatId);
    QCoro::Task<bool> ensureMessageLoaded(QString chatId, qint64 seq);

private:
    struct ChatTurns;
    // Syncs the chats of `turns` one after another, taking the next one not yet taken.
    QCoro::Task<> syncChatsInTurn(std::shared_ptr<ChatTurns> turns);
    QCoro::Task<> applyServerUpdate(Message message);

    SyncContext& m_ctx;
    SyncReads& m_reads;
    bool m_running = false;
    bool m_again = false;
    bool m_ranOnce = false;
    std::function<void()> m_onRunEnded;
    QHash<QString, qint64> m_refetchAfter;  // chat id -> the seq after which history is fetched
};

}  // namespace veltro
