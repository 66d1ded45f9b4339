/*
 * Plays a small HTTP server from Qt's event loop: bytes collect per socket until a request is
 * complete, which is then recorded, signalled and answered from status and replyBody. A test sets
 * those before its call and looks at the requests afterwards. start() must come before origin(),
 * because the port is known only once the server listens.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A loopback HTTP server for the cases the stand-in server cannot show: it records each request
// (method, path, body) and answers every one with the same scripted reply, or never answers.
class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    int status = 200;
    QByteArray replyBody = "{}";
    bool silent = false;  // accept the connection, never answer
    QList<Request> requests;

    bool start() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
        // Port 0 lets the system pick a free one.
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl origin() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }

signals:
    void requestReceived();

private:
    // A request may arrive in pieces, so nothing is handled until head, separator and body are
    // there: a head of 60 bytes with Content-Length 5 needs 60 + 4 + 5 = 69.
    void onData(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                // 15 is the length of "content-length:"; without that header the length stays 0.
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (buffer.size() < headerEnd + 4 + length) return;
        const QList<QByteArray> requestLine = head.split('\n').first().trimmed().split(' ');
        requests.append(
            {requestLine.value(0), requestLine.value(1), buffer.mid(headerEnd + 4, length)});
        buffer.remove(0, headerEnd + 4 + length);
        // Comes before the silent check, so a test can learn of a request that gets no answer.
        emit requestReceived();
        if (silent) return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\n" +
                      "Content-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(replyBody.size()) + "\r\n\r\n" + replyBody);
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
