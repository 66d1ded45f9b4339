// The request and response records the route handlers work with.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

namespace veltro::server {

struct HttpRequest {
    QString method;        // "GET", "POST", ...
    QString path;          // decoded, e.g. "/api/v1/chats/5/messages"
    QStringList segments;  // the path's decoded segments (a "%2F" stays inside its segment)
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
    QHostAddress peer;
    QStringList args;   // the decoded segments matched by "{}" in the route
    qint64 userId = 0;  // the bearer's user on authenticated routes
    QString sessionId;  // and the sign-in session of that token

    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
    // The token of "Authorization: Bearer <token>"; empty without one.
    QString bearerToken() const;
    // The body as a JSON object; an empty body is {}. Anything else is a 400 "bad_json".
    QJsonObject jsonObject() const;
    // A decimal query value; absent gives `fallback`, anything else a 400.
    qint64 queryInteger(const QString& name, qint64 fallback) const;
    bool hasQuery(const QString& name) const { return query.hasQueryItem(name); }
    QString queryText(const QString& name) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpResponse json(const QJsonValue& value, int status = 200);
    static HttpResponse ok() { return json(QJsonObject{}); }
    static HttpResponse error(int status, const QString& code, const QString& message);
    static HttpResponse bytes(const QByteArray& contentType, const QByteArray& data,
                              int status = 200);
};

}  // namespace veltro::server
