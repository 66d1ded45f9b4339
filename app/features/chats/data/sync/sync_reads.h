#pragma once

#include "core/api/one_shot.h"
#include "core/data/json_read.h"
#include "features/chats/data/sync_unacked_reads_store.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class QTimer;

namespace veltro {

class SyncContext;

// Read positions: the user's own (sent at once, or kept as unacknowledged until a connection
// takes them), the peer's in a dialog, and the read counts of groups and channels.
class SyncReads {
public:
    SyncReads(SyncContext& context, std::shared_ptr<UnackedReadsStore> unackedStore);
    ~SyncReads();

    QCoro::Task<> markRead(QString chatId, qint64 seq);
    // The "read" event.
    QCoro::Task<> onRead(Json payload);
    // Loads the stored unacknowledged reads once; later callers wait for that load.
    QCoro::Task<> ensureUnackedLoaded();
    // Sends every unacknowledged read over the live connection.
    QCoro::Task<> flushUnackedReads();
    QMap<QString, qint64> unacked() const { return m_unacked; }
    QCoro::Task<qint64> localUnreadCount(QString chatId, qint64 readSeq);
    // Stops the read-count timers.
    void dispose();

private:
    enum class LoadState { none, loading, loaded };

    void queueUnackedRead(const QString& chatId, qint64 seq);
    void saveUnacked();
    void scheduleReadCountRefresh(const QString& chatId);
    QCoro::Task<> refreshReadCounts(QString chatId);

    SyncContext& m_ctx;
    std::shared_ptr<UnackedReadsStore> m_unackedStore;
    LoadState m_unackedLoad = LoadState::none;
    QList<std::shared_ptr<OneShot>> m_loadWaiters;  // callers waiting for the running load
    QMap<QString, qint64> m_unacked;
    QHash<QString, QTimer*> m_readCountTimers;  // chat id -> its pending refresh
};

}  // namespace veltro
