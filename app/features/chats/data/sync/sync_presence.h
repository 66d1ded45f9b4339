#pragma once

#include "core/data/json_read.h"
#include "features/chats/data/sync/sync_context.h"

#include <QCoroTask>
#include <QString>

namespace veltro {

// The presence of the people the user shares a chat with: asked for on each connection, then
// kept by the "presence" events.
class SyncPresence {
public:
    explicit SyncPresence(SyncContext& context);

    QCoro::Task<> refreshPresence();
    // The "presence" event.
    QCoro::Task<> applyPresence(Json payload);
    // Without a connection no one is known to be online: whoever was is shown as last seen
    // when it was lost, until the next connection asks again.
    void connectionLost();
    PresenceMap presence() const { return m_presence; }

private:
    void setPresence(const QString& userId, const Presence& presence);

    SyncContext& m_ctx;
    PresenceMap m_presence;
};

}  // namespace veltro
