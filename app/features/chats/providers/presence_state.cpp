/*
 * Mirrors the followed service's presence map and reports each change per user, then once for the
 * whole.
 */
#include "features/chats/providers/presence_state.h"

#include "features/chats/providers/record_equality.h"

#include <QSet>

namespace veltro {

void PresenceState::follow(const std::shared_ptr<SyncService>& service) {
    // Cut first, so a replaced service that lives on cannot overwrite the new one's data.
    disconnect(m_subscription);
    m_service = service.get();
    if (!service) {
        take({});
        return;
    }
    m_subscription =
        connect(service.get(), &SyncService::presenceChanged, this, &PresenceState::take);
    take(service->presence());
}

std::optional<Presence> PresenceState::presence(const QString& userId) const {
    const auto it = m_presence.constFind(userId);
    if (it == m_presence.constEnd()) return std::nullopt;
    return *it;
}

// Stores the new map before signalling, so handlers read current values. Going from {a, b} to {b,
// c} with b unchanged signals a and c; changed() follows even without differences.
void PresenceState::take(const PresenceMap& next) {
    const PresenceMap before = m_presence;
    m_presence = next;
    m_loading = false;
    QSet<QString> touched;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const auto now = next.constFind(it.key());
        if (now == next.constEnd() || !samePresence(*now, it.value())) touched << it.key();
    }
    for (auto it = next.begin(); it != next.end(); ++it) {
        if (!before.contains(it.key())) touched << it.key();
    }
    for (const QString& userId : touched) emit presenceChanged(userId);
    emit changed();
}

}  // namespace veltro
