// Everything the route handlers and the WebSocket hub share.
#pragma once

#include "auth/token_service.h"
#include "clock.h"
#include "faults/fault_switches.h"
#include "stand_in_server.h"
#include "storage/database.h"

#include <QHash>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcServer)

namespace veltro::server {

struct ServerContext {
    ServerContext(const ServerOptions& options, QByteArray secret)
        : options(options),
          secret(secret),
          tokens(db, clock, secret, options.accessTokenLifetimeSeconds) {}

    ServerOptions options;
    QByteArray secret;  // per process: signs access tokens and media URLs
    Database db;
    Clock clock;
    TokenService tokens;
    FaultSwitches faults;
    QUrl origin;
    QHash<QString, QString> lastEmailCodes;  // e-mail (lower case) -> code
    QHash<QString, QString> lastPhoneCodes;  // phone as given and in E.164 -> code
    int refreshCalls = 0;

    // Delivers an event {"type", "payload"} to every open, authenticated socket of the users.
    std::function<void(const QList<qint64>& userIds, const QString& type,
                       const QJsonObject& payload)>
        publish;
    std::function<int()> openSocketCount;
    // Closes the sockets signed in with a token of these (ended) sessions.
    std::function<void(const QStringList& sessionIds)> closeSessionSockets;
};

inline QString idText(qint64 id) {
    return QString::number(id);
}

}  // namespace veltro::server
