// Small synchronous HTTP and WebSocket clients for the server's contract tests.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <memory>

namespace veltro::server::testing {

struct HttpResult {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
    QJsonValue json;                        // undefined when the body is not JSON

    QString errorCode() const {
        return json.toObject().value("error").toObject().value("code").toString();
    }
    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
};

class HttpClient {
public:
    explicit HttpClient(QUrl origin) : origin_(std::move(origin)) {}

    // `path` under /api/v1 unless it starts with "http" or "/downloads" etc. (absolute()).
    HttpResult call(const QByteArray& method, const QString& path, const QJsonValue& body = {},
                    const QString& token = {});
    HttpResult callRaw(const QByteArray& method, const QUrl& url, const QByteArray& body,
                       const QByteArray& contentType, const QString& token = {});
    QUrl api(const QString& path) const;
    QUrl absolute(const QString& path) const;

    // Writes `bytes` as they are on a new connection from `from` (any loopback address) and
    // reads one response: for requests no well-behaved client would send.
    HttpResult exchange(const QByteArray& bytes,
                        const QHostAddress& from = QHostAddress::LocalHost);

private:
    QUrl origin_;
    QNetworkAccessManager nam_;
};

// Reads complete responses (head and Content-Length body) from the front of `buffer`.
QList<HttpResult> takeResponses(QByteArray& buffer);

class WsClient {
public:
    explicit WsClient(QUrl origin);
    ~WsClient();

    bool open();
    // Sends {"type": "auth"} with the token and waits for the reply frame.
    QJsonObject authenticate(const QString& token);
    // Sends a request with a fresh id and waits for the frame whose "replyTo" is that id
    // ({} after `timeoutMs`).
    QJsonObject request(const QString& type, const QJsonObject& payload = {}, int timeoutMs = 5000);
    void sendFrame(const QJsonObject& frame);
    // The first not yet taken event (frame without "replyTo") of `type`, waiting up to timeoutMs.
    QJsonObject takeEvent(const QString& type, int timeoutMs = 5000);
    // True when no event of `type` arrives within `ms` (a short, bounded wait).
    bool noEvent(const QString& type, int ms = 200);
    bool waitClosed(int timeoutMs = 5000);
    bool isOpen() const;
    void sendText(const QString& text);
    QWebSocket& socket() { return *socket_; }
    QList<QJsonObject> frames;  // everything received, in order

private:
    QUrl url_;
    std::unique_ptr<QWebSocket> socket_;
    QList<int> taken_;
    bool closed_ = false;
};

QString newId();

}  // namespace veltro::server::testing
