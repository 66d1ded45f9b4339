/*
 * Accepts TCP clients and carries their requests from HttpConnection, through the callbacks in
 * handlers_, into dispatch(). There a request passes the injected failures, the route match and
 * the bearer check before its handler runs, and an exception on the way becomes an error response.
 * An upgrade bypasses dispatch(): its socket goes to the WebSocket server, whose signal is passed
 * on so that the caller can fetch the finished connection. The context and the router are held by
 * reference and must outlive this object.
 */
#include "http/http_front.h"

#include "http/api_error.h"
#include "server_context.h"

#include <QTcpSocket>
#include <QWebSocket>

#include <exception>

namespace veltro::server {

namespace {
const QString kApiPrefix = QStringLiteral("/api/v1");

// At least three segments are needed: "/api/v1/ws" counts, "/api/v1" alone does not.
bool isApi(const QStringList& segments) {
    return segments.size() > 2 && segments[0] == QLatin1String("api") &&
           segments[1] == QLatin1String("v1");
}

// "/api/v1/auth/<action>", compared segment by segment: an escaped "/" stays inside its segment.
bool isAuthRoute(const QStringList& segments, QLatin1String action = {}) {
    // An empty action accepts any fourth segment. The size test comes before segments[3] is read,
    // here and in needsBearer().
    return isApi(segments) && segments.size() == 4 && segments[2] == QLatin1String("auth") &&
           (action.isEmpty() || segments[3] == action);
}

// A route under /api/v1 asks for a token unless it is listed here, so a new route is protected by
// default. Paths outside the prefix, such as /media-files, are not covered.
bool needsBearer(const QStringList& segments) {
    static const QStringList publicActions{"register", "verify",  "complete",
                                           "login",    "refresh", "logout"};
    return isApi(segments) && !(isAuthRoute(segments) && publicActions.contains(segments[3]));
}
}  // namespace

HttpFront::HttpFront(ServerContext& context, Router& router, QObject* parent)
    : QObject(parent),
      context_(context),
      router_(router),
      webSockets_(QStringLiteral("veltro-server"), QWebSocketServer::NonSecureMode) {
    handlers_.bodyLimit = [this](const HttpRequest& head) { return bodyLimit(head); };
    handlers_.respond = [this](HttpRequest& request) {
        const HttpResponse response = dispatch(request);
        // Only the method, the path and the status: queries carry signatures, bodies passwords.
        qCInfo(lcServer).noquote() << request.method << request.path << "->" << response.status;
        return response;
    };
    handlers_.acceptsUpgrade = [](const HttpRequest& head) {
        return head.path == kApiPrefix + QLatin1String("/ws");
    };
    handlers_.upgrade = [this](QTcpSocket* socket) {
        webSockets_.handleConnection(socket);
        // Must follow handleConnection(): the bytes arrived earlier, so without this signal the
        // WebSocket server could wait for data that never comes.
        emit socket->readyRead();  // the handshake is already waiting in the socket
    };
    connect(&webSockets_, &QWebSocketServer::newConnection, this,
            &HttpFront::newWebSocketConnection);
    connect(&tcp_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
            // An answer leaves as soon as it is written, not when the client's delayed
            // acknowledgement of its head comes back (some 40 ms later on Linux).
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Not a leak: the socket is the parent. The connection keeps a reference to handlers_,
            // which is declared before tcp_ and so is destroyed after it and its sockets.
            new HttpConnection(socket, handlers_);
        }
    });
}

// With port 0 the system picks a free one, and the result is the port really bound.
quint16 HttpFront::listen(const QHostAddress& address, quint16 port) {
    return tcp_.listen(address, port) ? tcp_.serverPort() : 0;
}

bool HttpFront::hasPendingWebSocketConnections() const {
    return webSockets_.hasPendingConnections();
}

std::unique_ptr<QWebSocket> HttpFront::nextPendingWebSocketConnection() {
    QWebSocket* socket = webSockets_.nextPendingConnection();
    // Without this both the server and the unique_ptr would delete the socket. With nothing
    // pending the result is null.
    if (socket) socket->setParent(nullptr);  // its owner is the caller, not the server
    return std::unique_ptr<QWebSocket>(socket);
}

// Byte uploads to signed URLs may be as large as a ticket allows; API bodies are small JSON.
qint64 HttpFront::bodyLimit(const HttpRequest& head) const {
    const bool upload = head.method == QLatin1String("PUT") && !head.segments.isEmpty() &&
                        head.segments[0] == QLatin1String("media-files");
    return upload ? context_.options.maxUploadBytes : context_.options.maxRequestBodyBytes;
}

HttpResponse HttpFront::dispatch(HttpRequest& request) {
    try {
        // Counted before anything can refuse the request, so failed refreshes count too.
        if (isAuthRoute(request.segments, QLatin1String("refresh"))) ++context_.refreshCalls;
        if (request.path.startsWith(kApiPrefix + u'/')) {
            // The path is looked up without its prefix: "/api/v1/chats/5" becomes "/chats/5". A
            // failure found here answers before the handler can change anything.
            if (auto failure = context_.faults.takeFailure(request.path.mid(kApiPrefix.size()))) {
                return HttpResponse::error(failure->status, failure->code,
                                           QStringLiteral("injected failure"));
            }
        }
        // Matching comes before the bearer check, so an unknown path is a 404 even without a
        // token. The reference points into the router's list, so no route may be added while a
        // request runs.
        const Router::Handler& handler = router_.match(request);
        if (needsBearer(request.segments)) {
            const QString token = request.bearerToken();
            if (token.isEmpty())
                return HttpResponse::error(401, "unauthorized", "missing access token");
            const auto grant = context_.tokens.verifyAccess(token);
            if (!grant)
                return HttpResponse::error(401, "unauthorized", "invalid or expired access token");
            // Handlers take the caller's identity from these two fields; on routes without a
            // bearer check userId stays 0.
            request.userId = grant->userId;
            request.sessionId = grant->sessionId;
        }
        return handler(request);
    } catch (const ApiError& e) {
        return HttpResponse::error(e.status, e.code, e.message);
    } catch (const std::exception& e) {
        // The exception's text goes to the log, while the client gets a fixed message.
        qCWarning(lcServer).noquote() << "internal error on" << request.path << ":" << e.what();
        return HttpResponse::error(500, "internal_error", "internal server error");
    } catch (...) {
        return HttpResponse::error(500, "internal_error", "internal server error");
    }
}

}  // namespace veltro::server
