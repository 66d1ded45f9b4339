/*
 * Keeps a hash from frame type to its claimant and calls that claimant's handler when a frame of
 * the type arrives.
 */
#include "core/ws/ws_event_router.h"

#include "core/logging/log_categories.h"

namespace veltro {

WsEventRouter::WsEventRouter(QObject* parent) : QObject(parent) {}

bool WsEventRouter::claim(const QString& type, QObject* owner, Handler handler) {
    if (m_claims.contains(type)) {
        qCWarning(lcWs).noquote() << "ws: frame type claimed twice: " + type;
        return false;
    }
    m_claims.insert(type, Claim{owner, std::move(handler)});
    // One owner may claim several types; the unique connection keeps it at one release, which
    // drops all of them.
    connect(owner, &QObject::destroyed, this, &WsEventRouter::release, Qt::UniqueConnection);
    return true;
}

void WsEventRouter::release(QObject* owner) {
    for (auto it = m_claims.begin(); it != m_claims.end();) {
        // erase returns the next entry, so the loop goes on without touching the removed one.
        it = it->owner == owner ? m_claims.erase(it) : std::next(it);
    }
}

void WsEventRouter::route(const QJsonObject& frame) {
    const auto found = m_claims.constFind(frame.value(QLatin1String("type")).toString());
    if (found == m_claims.cend()) return;
    // A copy: the handler may give up its claim while it runs.
    const Handler handler = found->handler;
    handler(frame);
}

}  // namespace veltro
