// The listening HTTP server: one HttpConnection per client turns requests into HttpRequests, the
// pipeline (injected failures, bearer check, route) answers them. WebSocket upgrades on
// /api/v1/ws go to the WebSocket server with their handshake unread.
#pragma once

#include "http/http_connection.h"
#include "http/router.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QWebSocketServer>

#include <memory>

namespace veltro::server {

struct ServerContext;

class HttpFront final : public QObject {
    Q_OBJECT
public:
    HttpFront(ServerContext& context, Router& router, QObject* parent = nullptr);

    // The port listened on, 0 when it cannot be used.
    quint16 listen(const QHostAddress& address, quint16 port);
    HttpResponse dispatch(HttpRequest& request);

    bool hasPendingWebSocketConnections() const;
    std::unique_ptr<QWebSocket> nextPendingWebSocketConnection();

signals:
    void newWebSocketConnection();

private:
    qint64 bodyLimit(const HttpRequest& head) const;

    ServerContext& context_;
    Router& router_;
    HttpHandlers handlers_;
    QTcpServer tcp_;
    QWebSocketServer webSockets_;
};

}  // namespace veltro::server
