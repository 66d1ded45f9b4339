#pragma once

#include "core/desktop/new_foreign_message.h"
#include "features/chats/data/local/session_store.h"
#include "features/chats/data/presence.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace veltro {

class ChatsApi;
class SyncService;
class WsClient;

using PresenceMap = QMap<QString, Presence>;  // user id -> presence

// Intervals and page sizes of the synchronisation; tests shrink the intervals.
struct SyncSettings {
    std::chrono::milliseconds readCountDelay{700};  // after the last read event of a group
    int historyPage = 100;                          // messages per history request
    int maxForwardGap = 300;     // a longer gap drops the local history and takes the newest page
    int jumpPage = 50;           // messages fetched around a message the user jumps to
    int updateRounds = 5;        // requests of changed messages per chat and sync
    int readCountSpan = 300;     // read counts are fetched for the newest seqs down to top - span
    int eventsInFlight = 8;      // event handlers running at once (one per chat); the rest wait
    int messagesPerBatch = 500;  // incoming messages of a chat written in one step at most
    int chatsInFlight = 6;       // chats whose history a delta sync fetches at once
};

// What every part of one user's synchronisation shares: the clients, the store, the user and
// whether the service was disposed. After dispose() the store drops every write and nothing is
// published, whichever continuation of whichever part still runs: the parts check `disposed()`
// only to stop early and to send nothing more over the socket.
class SyncContext {
    // First: `store` below refers to it.
    SyncService& m_service;
    SessionStore m_store;
    quint64 m_connection = 0;

public:
    SyncContext(SyncService& service, ChatsApi& api, LocalStore& store, WsClient& ws, QString me,
                SyncSettings settings);

    ChatsApi& api;
    LocalStore& store;  // the service's view of the shared store, closed on dispose
    WsClient& ws;
    const QString me;
    const SyncSettings settings;

    bool disposed() const { return m_store.isClosed(); }
    void dispose() { m_store.close(); }
    // Never after dispose: the socket client belongs to the session and may be gone by then.
    bool connected() const;

    // Counts transitions to connected, so that a loop can tell a new connection from its own.
    quint64 connection() const { return m_connection; }
    void countConnection() { ++m_connection; }

    // The work as a task that keeps the service alive until it ends.
    QCoro::Task<> keepAlive(std::function<QCoro::Task<>()> work) const;
    // Starts work nothing awaits, keeping the service alive until it ends; a failure is written
    // as a debug line after `failureLine`, or reported as uncaught without one.
    void detach(std::function<QCoro::Task<>()> work, QString failureLine = {}) const;

    // The service's signals; none is emitted after dispose.
    void publishUploadProgress(const QString& clientMsgId, double fraction) const;
    void publishForeignMessage(const NewForeignMessage& notice) const;
    void publishPresence(const PresenceMap& presence) const;
    void publishSendRefused(const QString& chatId) const;
};

}  // namespace veltro
