#pragma once

#include "features/chats/data/sync_service.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace veltro {

// Who is online, as the current synchronisation service knows it. Follows the service across
// rebuilds: a new service's snapshot replaces everything the previous one knew.
class PresenceState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Follows `service` from now on (its current snapshot first); null forgets everyone.
    void follow(const std::shared_ptr<SyncService>& service);

    bool loading() const { return m_loading; }
    PresenceMap all() const { return m_presence; }
    // None while loading or when the user has no entry.
    std::optional<Presence> presence(const QString& userId) const;

signals:
    void presenceChanged(const QString& userId);
    void changed();

private:
    void take(const PresenceMap& next);

    QPointer<SyncService> m_service;
    QMetaObject::Connection m_subscription;
    PresenceMap m_presence;
    bool m_loading = true;
};

}  // namespace veltro
