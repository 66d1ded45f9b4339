// The listening HTTP server: turns each request into an HttpRequest, runs the pipeline (injected
// failures, bearer check, route) and writes the reply. WebSocket upgrades on /api/v1/ws are left
// unanswered so that the base class hands the socket over.
#pragma once

#include "http/router.h"

#include <QAbstractHttpServer>

namespace veltro::server {

struct ServerContext;

class HttpFront final : public QAbstractHttpServer {
    Q_OBJECT
public:
    HttpFront(ServerContext& context, Router& router, QObject* parent = nullptr);

    HttpResponse dispatch(HttpRequest& request);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void write(const QHttpServerRequest& request, QTcpSocket* socket, const HttpResponse& response);

    ServerContext& context_;
    Router& router_;
};

}  // namespace veltro::server
