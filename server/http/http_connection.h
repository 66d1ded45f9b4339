// One client connection: reads HTTP/1.1 requests one after another, refuses a head or a body
// over its limit before reading it (431, 413), and hands a WebSocket upgrade over unread.
#pragma once

#include "http/http_types.h"

#include <QObject>

#include <functional>

class QTcpSocket;

namespace veltro::server {

struct HttpHandlers {
    // The largest body accepted for a request, judged from its head.
    std::function<qint64(const HttpRequest& head)> bodyLimit;
    std::function<HttpResponse(HttpRequest& request)> respond;
    std::function<bool(const HttpRequest& head)> acceptsUpgrade;
    // Takes the socket over, its handshake still unread.
    std::function<void(QTcpSocket* socket)> upgrade;
};

class HttpConnection final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;

    // Lives as long as the socket (its parent) or until the socket is upgraded.
    HttpConnection(QTcpSocket* socket, const HttpHandlers& handlers);

private:
    enum class State { Head, Body, Closing, Upgraded };

    void onReadyRead();
    bool readHead();  // true once the empty line after the headers is read
    void startRequest();
    void finishRequest();
    void refuse(int status, const QString& code, const QString& message);
    void write(const HttpResponse& response, bool close);

    QTcpSocket* socket_;
    const HttpHandlers& handlers_;
    State state_ = State::Head;
    qint64 headBytes_ = 0;
    QByteArray requestLine_;
    QList<QByteArray> headerLines_;
    HttpRequest request_;
    qint64 bodyRemaining_ = 0;
    bool closeAfterResponse_ = false;
};

}  // namespace veltro::server
