/*
 * Serves HTTP over plain TCP sockets, so a test sees requests as they were sent and controls the
 * answer down to delays, silence or a hand-written body. Each connection collects bytes in its own
 * buffer; once a whole request is there it is recorded in the request list, passed to the test's
 * callback, and the returned response is written. Everything runs from socket signals, so the
 * thread that owns the server must keep its event loop turning, and connections stay open unless
 * the peer or a streamed body closes them.
 */
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace veltro::test {

struct RawRequest {
    QByteArray method;
    QByteArray target;  // path and query exactly as sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        // The first match wins when a header is repeated. A missing header and an empty one both
        // give an empty value; hasHeader() tells them apart.
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        }
        return {};
    }
    bool hasHeader(const QByteArray& name) const {
        for (const auto& entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    }
};

struct RawResponse {
    int status = 200;
    QByteArray body;
    // Left empty, no Content-Type line is written.
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Applies to ordinary bodies only; a streamed response starts at once.
    int delayMs = 0;
    bool never = false;  // accept the request and never answer
    // Set: only the status line and the headers above are written (no Content-Length of the
    // server's own), and the body is left to this, which writes to the socket as it likes.
    std::function<void(QTcpSocket*)> streamBody;
};

// A body for `RawResponse::streamBody`: `total` zero bytes written as fast as the peer takes
// them, a piece at a time, then the connection closed. `sent` (when given) counts the bytes
// that left.
inline void pourZeros(QTcpSocket* socket, qint64 total, std::shared_ptr<qint64> sent = nullptr) {
    static const QByteArray piece(64 * 1024, '\0');
    auto left = std::make_shared<qint64>(total);
    auto more = [socket, left] {
        // Holds back while more than 4 x 64 KiB = 256 KiB is queued, so a huge total never sits in
        // memory: the queue peaks near 320 KiB, one piece above the limit. The next bytesWritten
        // signal tries again.
        if (socket->bytesToWrite() > 4 * piece.size()) return;
        // Closing this way still sends what is queued before the connection ends.
        if (*left <= 0) return socket->disconnectFromHost();
        const QByteArray next = piece.left(int(qMin<qint64>(*left, piece.size())));
        *left -= next.size();
        socket->write(next);
    };
    // The socket is also the context object, so the connection and the shared counters it holds go
    // away with it.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [more, sent](qint64 written) {
        if (sent) *sent += written;
        more();
    });
    // The first piece has to be pushed by hand, since bytesWritten fires only after something was
    // written.
    more();
}

// A tiny HTTP/1.1 server on loopback that records requests and answers as the test says.
class RawHttpServer : public QObject {
public:
    std::function<RawResponse(const RawRequest&)> respond = [](const RawRequest&) {
        return RawResponse{};
    };
    QList<RawRequest> requests;

    RawHttpServer() {
        // Port 0 lets the system pick a free port, so servers running side by side do not collide;
        // port() reports the choice.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) accept(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

private:
    void accept(QTcpSocket* socket) {
        // Held by the lambda, one per connection, so a request split over several reads is pieced
        // together.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // One read may bring several requests; the loop ends when what remains is not a whole
            // one.
            while (true) {
                const int headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0) return;
                RawRequest request;
                // Splitting at the line feed leaves a carriage return on each line, which
                // trimmed() removes.
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.target = first.value(1);
                int length = 0;
                for (int i = 1; i < lines.size(); ++i) {
                    const int colon = lines[i].indexOf(':');
                    if (colon < 0) continue;
                    const QByteArray name = lines[i].left(colon).trimmed();
                    const QByteArray value = lines[i].mid(colon + 1).trimmed();
                    request.headers.push_back({name, value});
                    if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                        length = value.toInt();
                }
                // With the blank line found at 60 and a Content-Length of 5, the request is whole
                // at 60 + 4 + 5 = 69 bytes. Until then nothing is consumed, and the head is parsed
                // again on the next read.
                if (buffer->size() < headerEnd + 4 + length) return;
                request.body = buffer->mid(headerEnd + 4, length);
                buffer->remove(0, headerEnd + 4 + length);
                requests << request;
                const RawResponse response = respond(request);
                if (response.never) continue;
                QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
                if (!response.contentType.isEmpty())
                    out += "Content-Type: " + response.contentType + "\r\n";
                for (const auto& [name, value] : response.headers)
                    out += name + ": " + value + "\r\n";
                if (response.streamBody) {
                    socket->write(out + "\r\n");
                    response.streamBody(socket);
                    continue;
                }
                out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
                out += response.body;
                // The socket deletes itself on disconnect, possibly before the delay is over; the
                // guard is then null and the answer is dropped.
                QPointer<QTcpSocket> guard(socket);
                if (response.delayMs > 0) {
                    QTimer::singleShot(response.delayMs, this, [guard, out] {
                        if (guard) guard->write(out);
                    });
                } else {
                    socket->write(out);
                }
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
};

}  // namespace veltro::test
