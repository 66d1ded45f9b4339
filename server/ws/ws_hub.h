// The WebSocket side: authentication, heartbeat, request dispatch and fan-out of events.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWebSocket;

namespace veltro::server {

struct ServerContext;

// What a request handler answers: a reply of `type` with `payload`, or nothing (a notice).
struct WsReply {
    QString type = QStringLiteral("ack");
    QJsonObject payload;
};

class WsHub final : public QObject {
    Q_OBJECT
public:
    // A handler gets the authenticated user and the request's payload; ApiError refuses it.
    using Handler =
        std::function<std::optional<WsReply>(qint64 userId, const QJsonObject& payload)>;

    explicit WsHub(ServerContext& ctx, QObject* parent = nullptr);
    ~WsHub() override;

    void addHandler(const QString& type, Handler handler);
    void accept(std::unique_ptr<QWebSocket> socket);
    void publish(const QList<qint64>& userIds, const QString& type, const QJsonObject& payload);
    void closeAll();
    void closeSessions(const QStringList& sessionIds);
    int openCount() const { return int(sessions_.size()); }
    bool isOnline(qint64 userId) const;

    int authTimeoutMs = 5000;  // sockets that send no "auth" in time are closed

    // Presence changes: the user's first socket signed in, or the last one went away.
    std::function<void(qint64 userId, bool online)> onPresenceChanged;

private:
    struct Session;
    void onText(QWebSocket* socket, const QString& text);
    void handleFrame(Session& session, const QJsonObject& frame);
    void reply(QWebSocket* socket, const QString& requestType, const QJsonObject& frame);
    void drop(QWebSocket* socket);

    ServerContext& ctx_;
    QHash<QString, Handler> handlers_;
    std::map<QWebSocket*, std::unique_ptr<Session>> sessions_;
};

}  // namespace veltro::server
