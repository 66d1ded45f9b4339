#pragma once

#include "core/async/keyed_work_queue.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace veltro {

class SyncContext;
class SyncEvents;
class SyncIncoming;

// Incoming frames wait here for their chat's turn: one chat's frames are handled one after
// another in arrival order, a bounded number of chats at once, and a chat's messages that
// arrive while it is busy are applied together.
class SyncEventQueue {
public:
    SyncEventQueue(SyncContext& context, SyncEvents& events, SyncIncoming& incoming);

    void queueEvent(const QJsonObject& frame);
    // Drops every frame not handled yet.
    void clear();

private:
    using Batch = std::shared_ptr<QList<QJsonObject>>;

    SyncContext& m_ctx;
    SyncEvents& m_events;
    SyncIncoming& m_incoming;
    KeyedWorkQueue m_queue;  // chat id -> its frames waiting to be handled
    // chat id -> the messages queued last for the chat, not applied yet: later messages join
    QHash<QString, Batch> m_openBatches;
};

}  // namespace veltro
