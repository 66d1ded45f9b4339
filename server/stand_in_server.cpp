/*
 * Assembles the whole server on one loopback port and gives tests direct hooks into its state.
 * start() builds a fresh Impl, opens the database, connects the context's callbacks to the
 * WebSocket hub, registers the routes and handlers, and only then listens, so no request meets a
 * half-filled router. HTTP requests go through the front to the router, while WebSocket
 * connections are handed from the front to the hub. The routes, the hub and the hooks share one
 * ServerContext, which holds the database, clock, tokens and fault switches.
 */
#include "stand_in_server.h"

#include "accounts/auth_routes.h"
#include "accounts/profile_routes.h"
#include "accounts/users.h"
#include "admin/admin_routes.h"
#include "calls/call_relay.h"
#include "calls/rtc_config_route.h"
#include "chats/chat_routes.h"
#include "chats/chat_service.h"
#include "chats/folder_routes.h"
#include "chats/message_handlers.h"
#include "contacts/contact_routes.h"
#include "demo/demo_seed.h"
#include "faults/control_routes.h"
#include "http/http_front.h"
#include "http/router.h"
#include "maps/tile_routes.h"
#include "media/media_routes.h"
#include "moderation/moderation_routes.h"
#include "server_context.h"
#include "update/manifest_route.h"
#include "ws/ws_hub.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcServer, "veltro.server")

namespace veltro::server {

namespace {
// The buffer starts uninitialized and is then filled completely from the system's random source.
// Each Impl gets its own secret, so what an earlier one signed does not match after a new start.
QByteArray randomSecret() {
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(secret.begin(), secret.end());
    return secret;
}

// Everyone else who shares a dialog or a group with the user learns that they came or went.
void publishPresence(ServerContext& ctx, qint64 userId, bool online) {
    const qint64 now = ctx.clock.nowMs();
    // NULL in last_seen_at means online now; a time means offline since then. The event below uses
    // the same `now`, so the row and the payload agree.
    ctx.db.exec("UPDATE users SET last_seen_at = ? WHERE id = ?",
                {online ? QVariant() : QVariant(now), userId});
    QList<qint64> watchers;
    // Joins the user's memberships to the other members of the same chats. DISTINCT matters
    // because two people may share several chats, and each should get one event. Channels are left
    // out, so their subscribers are not told.
    Statement st(ctx.db,
                 "SELECT DISTINCT m2.user_id FROM members m1 JOIN chats c ON c.id = m1.chat_id"
                 " JOIN members m2 ON m2.chat_id = m1.chat_id WHERE m1.user_id = ? AND"
                 " c.type IN ('dialog', 'group') AND m2.user_id <> m1.user_id");
    st.bind(userId);
    while (st.next()) watchers << st.integer(0);
    QJsonObject payload{{"userId", idText(userId)}, {"online", online}};
    payload.insert("lastSeenAt", online ? QJsonValue(QJsonValue::Null) : QJsonValue(isoTime(now)));
    if (ctx.publish) ctx.publish(watchers, QStringLiteral("presence"), payload);
}
}  // namespace

// Everything that belongs to one run of the server; start() replaces it as a whole.
struct StandInServer::Impl {
    explicit Impl(const ServerOptions& options) : ctx(options, randomSecret()) {}

    // Declared first so that it is built before the parts that refer to it and destroyed after
    // them. By the same order `front`, declared after the router and hub it feeds, goes before
    // them.
    ServerContext ctx;
    Router router;
    std::unique_ptr<AuthRoutes> auth;
    std::unique_ptr<ProfileRoutes> profile;
    std::unique_ptr<WsHub> hub;
    std::unique_ptr<ChatService> chats;
    std::unique_ptr<HttpFront> front;
    QByteArray manifest;
    QString error;
    quint16 port = 0;
};

// An Impl with default options exists from the start, so the accessors and setUpdateManifest work
// before start().
StandInServer::StandInServer(QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(ServerOptions{})) {}

// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// delete it.
StandInServer::~StandInServer() = default;

bool StandInServer::start(const ServerOptions& options) {
    // `front` marks a running server. The failure paths below leave it null or reset it, so
    // start() may be tried again after a failure.
    if (d->front) {
        d->error = QStringLiteral("already started");
        return false;
    }
    // The manifest is the one thing carried over, so bytes set before start() survive. Codes,
    // counters and fault switches begin anew with the new Impl.
    const QByteArray manifest = d->manifest;
    d = std::make_unique<Impl>(options);
    d->manifest = manifest;
    ServerContext& ctx = d->ctx;
    if (!ctx.db.open(options.databasePath, &d->error)) return false;
    // Nobody is connected after a restart.
    ctx.db.exec("UPDATE users SET last_seen_at = ? WHERE last_seen_at IS NULL",
                {ctx.clock.nowMs()});

    d->hub = std::make_unique<WsHub>(ctx);
    d->hub->authTimeoutMs = options.unauthenticatedSocketTimeoutMs;
    // The callbacks hold a plain pointer to the hub, which is valid because hub and context live
    // in the same Impl.
    ctx.publish = [hub = d->hub.get()](const QList<qint64>& users, const QString& type,
                                       const QJsonObject& payload) {
        hub->publish(users, type, payload);
    };
    ctx.faults.onCloseAllSockets = [hub = d->hub.get()] { hub->closeAll(); };
    ctx.closeSessionSockets = [hub = d->hub.get()](const QStringList& sessionIds) {
        hub->closeSessions(sessionIds);
    };
    ctx.faults.onExpireTokens = [&ctx] { ctx.tokens.expireIssuedTokens(); };

    d->auth = std::make_unique<AuthRoutes>(ctx);
    d->auth->registerOn(d->router);
    d->profile = std::make_unique<ProfileRoutes>(ctx);
    d->profile->registerOn(d->router);

    // Must exist before the registrations below, several of which take it by reference; the
    // message handlers and the call relay need the hub as well.
    d->chats = std::make_unique<ChatService>(ctx);
    registerChatRoutes(d->router, ctx, *d->chats);
    registerFolderRoutes(d->router, ctx, *d->chats);
    registerContactRoutes(d->router, ctx);
    registerMessageHandlers(*d->hub, ctx, *d->chats);
    registerCallRelay(*d->hub, ctx, *d->chats);
    registerRtcConfigRoute(d->router, ctx);
    registerMediaRoutes(d->router, ctx);
    registerTileRoutes(d->router);
    registerModerationRoutes(d->router, ctx, *d->chats);
    registerAdminRoutes(d->router, ctx, *d->chats);
    registerManifestRoute(d->router, ctx, d->manifest);
    if (options.enableControlEndpoint) registerControlRoutes(d->router, ctx);
    ctx.openSocketCount = [hub = d->hub.get()] { return hub->openCount(); };
    d->hub->onPresenceChanged = [&ctx](qint64 userId, bool online) {
        publishPresence(ctx, userId, online);
    };

    d->front = std::make_unique<HttpFront>(ctx, d->router);
    connect(d->front.get(), &HttpFront::newWebSocketConnection, this, [this] {
        // Takes all waiting connections, since one signal may stand for more than one of them.
        while (d->front->hasPendingWebSocketConnections()) {
            d->hub->accept(d->front->nextPendingWebSocketConnection());
        }
    });
    // With options.port 0 the system picks a free port, and the result is the real one; 0 as a
    // result means that listening failed.
    d->port = d->front->listen(QHostAddress::LocalHost, options.port);
    if (d->port == 0) {
        d->error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options.port);
        d->front.reset();
        return false;
    }
    // Built from d->port, so it can be set only after listening succeeded.
    ctx.origin = origin();
    if (options.seedDemo) {
        try {
            seedDemo(ctx, *d->chats);
        } catch (const std::exception& e) {
            // A failed seed counts as a failed start: the exception's text goes to errorString()
            // and the front is closed again.
            d->error = QStringLiteral("demo seed failed: %1").arg(QString::fromUtf8(e.what()));
            d->front.reset();
            return false;
        }
    }
    return true;
}

QString StandInServer::errorString() const {
    return d->error;
}
quint16 StandInServer::port() const {
    return d->port;
}
QUrl StandInServer::origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(d->port));
}
// The reference points into the current Impl, so take it after start(), which replaces that
// object.
Faults& StandInServer::faults() {
    return d->ctx.faults;
}

// Trims and lower-cases the address to match the map's keys; an address without a code gives an
// empty string.
QString StandInServer::lastEmailCode(const QString& email) const {
    return d->ctx.lastEmailCodes.value(email.trimmed().toLower());
}

QString StandInServer::lastPhoneCode(const QString& phone) const {
    return d->ctx.lastPhoneCodes.value(phone.trimmed());
}

// Inserts the user and issues tokens directly, without the sign-up routes or an e-mailed code.
TestAccount StandInServer::createAccount(const QString& email, const QString& username,
                                         const QString& password, const QString& name) {
    const qint64 id = insertUser(d->ctx, email.trimmed().toLower(), username, password, name);
    const TokenPair pair = d->ctx.tokens.issuePair(id);
    return {idText(id), pair.accessToken, pair.refreshToken};
}

// Writes the row with completed set to 1 and the bytes in it, so no ticket or upload is needed.
// ownerId must be a decimal id: toLongLong() turns other text into 0.
QString StandInServer::createAttachment(const QString& ownerId, const QByteArray& bytes,
                                        const QString& mime) {
    const QString id = newAttachmentId();
    d->ctx.db.exec(
        "INSERT INTO media (attachment_id, owner_id, kind, mime, size, data, completed, created_at)"
        " VALUES (?, ?, 'photo', ?, ?, ?, 1, ?)",
        {id, ownerId.toLongLong(), mime, bytes.size(), bytes, d->ctx.clock.nowMs()});
    return id;
}

void StandInServer::setUpdateManifest(const QByteArray& body) {
    d->manifest = body;
}

int StandInServer::refreshCount() const {
    return d->ctx.refreshCalls;
}
int StandInServer::openSocketCount() const {
    // Before the first start() there is no hub, and the count is 0.
    return d->hub ? d->hub->openCount() : 0;
}

}  // namespace veltro::server
