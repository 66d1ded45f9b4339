#include "http/http_front.h"

#include "http/api_error.h"
#include "server_context.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

#include <exception>

namespace veltro::server {

namespace {
const QString kApiPrefix = QStringLiteral("/api/v1");

QString methodName(QHttpServerRequest::Method method) {
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

bool needsBearer(const QString& path) {
    return path.startsWith(kApiPrefix + u'/') && !path.contains(QLatin1String("/auth/"));
}
}  // namespace

HttpFront::HttpFront(ServerContext& context, Router& router, QObject* parent)
    : QAbstractHttpServer(parent), context_(context), router_(router) {}

bool HttpFront::handleRequest(const QHttpServerRequest& raw, QTcpSocket* socket) {
    const QByteArray encodedPath = raw.url().path(QUrl::FullyEncoded).toLatin1();
    const QStringList segments = decodedSegments(encodedPath);
    const QString path = u'/' + segments.join(u'/');

    if (raw.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        if (path == kApiPrefix + QLatin1String("/ws")) return true;  // the base class upgrades it
        write(raw, socket, HttpResponse::error(404, "not_found", "no WebSocket here"));
        return true;
    }

    HttpRequest request;
    request.method = methodName(raw.method());
    request.path = path;
    request.segments = segments;
    request.query = raw.query();
    for (const auto& [name, value] : raw.headers()) request.headers.insert(name.toLower(), value);
    request.body = raw.body();
    request.peer = raw.remoteAddress();

    const HttpResponse response = dispatch(request);
    // Only the method, the path and the status: queries carry signatures, bodies passwords.
    qCInfo(lcServer).noquote() << request.method << request.path << "->" << response.status;
    write(raw, socket, response);
    return true;
}

HttpResponse HttpFront::dispatch(HttpRequest& request) {
    try {
        if (request.path == kApiPrefix + QLatin1String("/auth/refresh")) ++context_.refreshCalls;
        if (request.path.startsWith(kApiPrefix + u'/')) {
            if (auto failure = context_.faults.takeFailure(request.path.mid(kApiPrefix.size()))) {
                return HttpResponse::error(failure->status, failure->code,
                                           QStringLiteral("injected failure"));
            }
        }
        const Router::Handler& handler = router_.match(request);
        if (needsBearer(request.path)) {
            const QByteArray header = request.header("authorization");
            if (!header.startsWith("Bearer ") || header.size() <= 7) {
                return HttpResponse::error(401, "unauthorized", "missing access token");
            }
            const auto userId = context_.tokens.verifyAccess(QString::fromLatin1(header.mid(7)));
            if (!userId)
                return HttpResponse::error(401, "unauthorized", "invalid or expired access token");
            request.userId = *userId;
        }
        return handler(request);
    } catch (const ApiError& e) {
        return HttpResponse::error(e.status, e.code, e.message);
    } catch (const std::exception& e) {
        qCWarning(lcServer).noquote() << "internal error on" << request.path << ":" << e.what();
        return HttpResponse::error(500, "internal_error", "internal server error");
    } catch (...) {
        return HttpResponse::error(500, "internal_error", "internal server error");
    }
}

void HttpFront::missingHandler(const QHttpServerRequest& raw, QTcpSocket* socket) {
    write(raw, socket, HttpResponse::error(404, "not_found", "no such endpoint"));
}

void HttpFront::write(const QHttpServerRequest& raw, QTcpSocket* socket,
                      const HttpResponse& response) {
    QHttpServerResponder responder = makeResponder(raw, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto& [name, value] : response.headers) responder.writeHeader(name, value);
    responder.writeBody(response.body);
}

}  // namespace veltro::server
