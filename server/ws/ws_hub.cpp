/*
 * Keeps one Session per open WebSocket and moves JSON frames between clients and the registered
 * handlers. accept() starts a sign-in timer and wires the socket's signals: text goes through
 * onText to handleFrame, and a disconnect goes to drop. handleFrame answers "ping" and "auth"
 * itself and passes other types to a handler once the socket has a user. The sessions_ map is the
 * shared state: publish picks receivers from it, and presence is worked out by scanning it, so the
 * order of changing it and asking isOnline matters.
 */
#include "ws/ws_hub.h"

#include "http/api_error.h"
#include "server_context.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

namespace veltro::server {

// State of one socket. userId stays 0 until "auth" succeeds, and the code tests for 0 to tell
// sockets that have not signed in.
struct WsHub::Session {
    std::unique_ptr<QWebSocket> socket;
    qint64 userId = 0;
    QString sessionId;  // of the token it signed in with
    QTimer authTimer;
};

namespace {
QJsonObject errorFrame(const QJsonValue& replyTo, const QString& code, const QString& message) {
    QJsonObject frame{{"type", "error"},
                      {"payload", QJsonObject{{"code", code}, {"message", message}}}};
    // Undefined covers a frame without an id; null covers the `{}` that onText passes when the
    // text could not be parsed at all.
    if (!replyTo.isUndefined() && !replyTo.isNull()) frame.insert("replyTo", replyTo);
    return frame;
}

void sendFrame(QWebSocket* socket, const QJsonObject& frame) {
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}
}  // namespace

WsHub::WsHub(ServerContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {}

WsHub::~WsHub() {
    // Cuts the signals first, so closing sockets during destruction cannot call drop on a hub that
    // is being torn down.
    for (auto& [socket, session] : sessions_) socket->disconnect(this);
}

// A second handler for the same type replaces the first. Handlers named "ping" or "auth" are never
// reached, since handleFrame deals with those types before the lookup.
void WsHub::addHandler(const QString& type, Handler handler) {
    handlers_.insert(type, std::move(handler));
}

void WsHub::accept(std::unique_ptr<QWebSocket> socket) {
    QWebSocket* raw = socket.get();
    // Larger frames or messages close the socket with 1009 before they are read whole.
    raw->setMaxAllowedIncomingFrameSize(quint64(ctx_.options.maxWebSocketMessageBytes));
    raw->setMaxAllowedIncomingMessageSize(quint64(ctx_.options.maxWebSocketMessageBytes));
    auto session = std::make_unique<Session>();
    session->socket = std::move(socket);
    session->authTimer.setSingleShot(true);
    session->authTimer.setInterval(authTimeoutMs);
    // The socket is the context object, so the connection ends with it and the lambda never sees a
    // dead pointer.
    connect(&session->authTimer, &QTimer::timeout, raw, [raw] { raw->close(); });
    session->authTimer.start();
    connect(raw, &QWebSocket::textMessageReceived, this,
            [this, raw](const QString& text) { onText(raw, text); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { drop(raw); });
    sessions_.emplace(raw, std::move(session));
}

void WsHub::drop(QWebSocket* socket) {
    auto it = sessions_.find(socket);
    if (it == sessions_.end()) return;
    const qint64 userId = it->second->userId;
    it->second->socket.release()->deleteLater();  // we may be inside one of its signals
    sessions_.erase(it);
    // Checked after the erase, so isOnline sees only the user's other sockets: closing one of two
    // reports nothing, closing the second reports offline. Sockets that never signed in report
    // nothing.
    if (userId != 0 && !isOnline(userId) && onPresenceChanged) onPresenceChanged(userId, false);
}

bool WsHub::isOnline(qint64 userId) const {
    for (const auto& [socket, session] : sessions_) {
        if (session->userId == userId) return true;
    }
    return false;
}

void WsHub::closeAll() {
    // Closing can emit disconnected at once, and drop then erases from sessions_; collecting the
    // sockets first keeps that from breaking the loop. closeSessions does the same.
    std::vector<QWebSocket*> sockets;
    for (const auto& [socket, session] : sessions_) sockets.push_back(socket);
    for (QWebSocket* socket : sockets) socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

void WsHub::closeSessions(const QStringList& sessionIds) {
    std::vector<QWebSocket*> sockets;
    for (const auto& [socket, session] : sessions_) {
        if (sessionIds.contains(session->sessionId)) sockets.push_back(socket);
    }
    for (QWebSocket* socket : sockets)
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("signed out"));
}

void WsHub::publish(const QList<qint64>& userIds, const QString& type, const QJsonObject& payload) {
    const QJsonObject frame{{"type", type}, {"payload", payload}};
    // A user with several signed-in sockets gets the event on each of them. Events go out directly
    // and are not subject to the faults that reply() applies.
    for (const auto& [socket, session] : sessions_) {
        if (session->userId != 0 && userIds.contains(session->userId)) sendFrame(socket, frame);
    }
}

void WsHub::onText(QWebSocket* socket, const QString& text) {
    auto it = sessions_.find(socket);
    if (it == sessions_.end()) return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        sendFrame(socket, errorFrame({}, "bad_frame", "a frame must be a JSON object"));
        return;
    }
    handleFrame(*it->second, doc.object());
}

void WsHub::handleFrame(Session& session, const QJsonObject& frame) {
    QWebSocket* socket = session.socket.get();
    const QJsonValue id = frame.value("id");
    const QString type = frame.value("type").toString();
    if (type.isEmpty()) {
        sendFrame(socket, errorFrame(id, "bad_frame", "\"type\" is missing"));
        return;
    }
    // Works before sign-in too, but does not stop the sign-in timer; only a successful "auth"
    // does.
    if (type == QLatin1String("ping")) {
        if (ctx_.faults.pingsIgnored()) return;
        reply(socket, type, QJsonObject{{"type", "pong"}, {"replyTo", id}});
        return;
    }
    const QJsonValue payloadValue = frame.value("payload");
    // A missing or null payload is accepted and becomes an empty object below; an array, string or
    // number is refused.
    if (!payloadValue.isUndefined() && !payloadValue.isNull() && !payloadValue.isObject()) {
        reply(socket, type, errorFrame(id, "validation_error", "\"payload\" must be an object"));
        return;
    }
    const QJsonObject payload = payloadValue.toObject();

    if (type == QLatin1String("auth")) {
        const auto grant = ctx_.tokens.verifyAccess(payload.value("token").toString());
        // A refused token closes the socket even if an earlier "auth" on it had succeeded.
        if (ctx_.faults.authRefused() || !grant) {
            sendFrame(socket, errorFrame(id, "unauthorized", "invalid or expired access token"));
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            return;
        }
        const qint64 userId = grant->userId;
        // Must be asked before the session gets its userId, or this socket would count itself and
        // the user would never appear to come online. For a switch from user 1 to user 2, the old
        // id is kept so that 1 can be reported offline if no other socket has it.
        const bool cameOnline = !isOnline(userId);
        const qint64 previous = session.userId;
        session.userId = userId;
        session.sessionId = grant->sessionId;
        session.authTimer.stop();
        // A socket signed in again as someone else may have been the previous user's last one.
        if (previous != 0 && previous != userId && !isOnline(previous) && onPresenceChanged) {
            onPresenceChanged(previous, false);
        }
        reply(socket, type,
              QJsonObject{{"type", "auth_ok"},
                          {"replyTo", id},
                          {"payload", QJsonObject{{"userId", idText(userId)}}}});
        if (cameOnline && onPresenceChanged) onPresenceChanged(userId, true);
        return;
    }
    if (session.userId == 0) {
        sendFrame(socket, errorFrame(id, "unauthorized", "authenticate first"));
        return;
    }
    const auto handler = handlers_.constFind(type);
    if (handler == handlers_.constEnd()) {
        reply(socket, type, errorFrame(id, "unknown_type", "unknown request type " + type));
        return;
    }
    try {
        const std::optional<WsReply> result = (*handler)(session.userId, payload);
        // A request without an id gets no success reply, as the client could not match it. Errors
        // are still sent, just without "replyTo".
        if (!result || id.isUndefined()) return;
        QJsonObject out{{"type", result->type}, {"replyTo", id}};
        if (!result->payload.isEmpty()) out.insert("payload", result->payload);
        reply(socket, type, out);
    } catch (const ApiError& e) {
        reply(socket, type, errorFrame(id, e.code, e.message));
    } catch (const std::exception& e) {
        // The details go to the log only; the client gets a general message, unlike for ApiError,
        // whose text is meant for it.
        qCWarning(lcServer).noquote() << "internal error on" << type << ":" << e.what();
        reply(socket, type, errorFrame(id, "internal_error", "internal server error"));
    }
}

// Applies the configured faults by request type: drop the reply, delay it or send it at once. With
// a delay, a later request can be answered first, so replies are matched by "replyTo" and not by
// order.
void WsHub::reply(QWebSocket* socket, const QString& requestType, const QJsonObject& frame) {
    if (ctx_.faults.repliesDropped(requestType)) return;
    const int delay = ctx_.faults.replyDelay(requestType);
    if (delay <= 0) {
        sendFrame(socket, frame);
        return;
    }
    QTimer::singleShot(delay, this, [this, socket, frame] {
        // The socket may have been dropped during the delay, so the pointer is looked up in
        // sessions_ before it is used.
        if (sessions_.count(socket)) sendFrame(socket, frame);
    });
}

}  // namespace veltro::server
