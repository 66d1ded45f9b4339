/*
 * Gives route handlers checked access to a request's body, token and query, and builds the
 * responses they return. Input that cannot be read is thrown as an ApiError, which the dispatcher
 * turns into a response, so handlers need no error paths of their own. JSON answers and error
 * envelopes both go through HttpResponse::json().
 */
#include "http/http_types.h"

#include "http/api_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace veltro::server {

QJsonObject HttpRequest::jsonObject() const {
    // A body of blanks alone counts as empty too.
    if (body.trimmed().isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON of another kind, such as [1], is refused as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        throw ApiError(400, QStringLiteral("bad_json"),
                       QStringLiteral("body must be a JSON object"));
    }
    return doc.object();
}

QString HttpRequest::bearerToken() const {
    const QByteArray value = header("authorization");
    return value.startsWith("Bearer ") ? QString::fromLatin1(value.mid(7)) : QString();
}

qint64 HttpRequest::queryInteger(const QString& name, qint64 fallback) const {
    // Tested by presence, not by value: "?limit=" is present but empty, so it is a 400 and does
    // not give the fallback.
    if (!query.hasQueryItem(name)) return fallback;
    bool ok = false;
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).toLongLong(&ok);
    if (!ok) throw badRequest(QStringLiteral("query parameter %1 must be an integer").arg(name));
    return value;
}

QString HttpRequest::queryText(const QString& name) const {
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

HttpResponse HttpResponse::json(const QJsonValue& value, int status) {
    HttpResponse r;
    r.status = status;
    if (value.isObject()) {
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isNull() || value.isUndefined()) {
        r.body = "null";
    } else {
        // A scalar: wrap and strip the array brackets.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

HttpResponse HttpResponse::error(int status, const QString& code, const QString& message) {
    // The envelope is {"error":{"code":...,"message":...}}.
    return json(QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}}, status);
}

HttpResponse HttpResponse::bytes(const QByteArray& contentType, const QByteArray& data,
                                 int status) {
    HttpResponse r;
    r.status = status;
    r.contentType = contentType;
    r.body = data;
    return r;
}

}  // namespace veltro::server
