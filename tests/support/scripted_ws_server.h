#pragma once

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>

namespace veltro::test {

// A WebSocket server on loopback whose answers a test writes. By default it accepts every
// "auth" with "auth_ok" and answers every "ping" with "pong"; `respond` sees every other frame
// (and, when set, those too) and may answer through reply()/sendText() on the latest socket.
class ScriptedWsServer : public QObject {
    Q_OBJECT
public:
    // On a free port, or on `port` when given (one that a test has just freed).
    explicit ScriptedWsServer(quint16 port = 0)
        : m_server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode) {
        if (!m_server.listen(QHostAddress::LocalHost, port)) qFatal("scripted ws server: no port");
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                m_socket = socket;
                ++connections;
                connect(socket, &QWebSocket::textMessageReceived, this,
                        [this, socket](const QString& text) { onText(socket, text); });
                connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
                emit connected();
            }
        });
    }

    // The REST base the client would be given; the client derives .../api/v1/ws from it.
    QUrl apiBase() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.serverPort()));
    }

    // Frames received, in order, decoded and as their texts.
    QList<QJsonObject> frames;
    QStringList texts;
    int connections = 0;
    bool answerAuth = true;
    bool answerPings = true;
    // Sees every frame that is not answered by default ("auth" too when answerAuth is off).
    std::function<void(const QJsonObject& frame)> respond;

    QWebSocket* socket() const { return m_socket; }
    void sendText(const QString& text) {
        if (m_socket) m_socket->sendTextMessage(text);
    }
    void sendBinary(const QByteArray& bytes) {
        if (m_socket) m_socket->sendBinaryMessage(bytes);
    }
    void send(const QJsonObject& frame) {
        sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    // A reply frame to `request`: {"type", "replyTo": request id} plus the payload when given.
    void reply(const QJsonObject& request, const QString& type,
               const QJsonValue& payload = QJsonValue::Undefined) {
        QJsonObject frame{{"type", type}, {"replyTo", request.value(QLatin1String("id"))}};
        if (!payload.isUndefined()) frame.insert(QStringLiteral("payload"), payload);
        send(frame);
    }
    // The frames of one type received so far.
    QList<QJsonObject> framesOfType(const QString& type) const {
        QList<QJsonObject> found;
        for (const QJsonObject& frame : frames) {
            if (frame.value(QLatin1String("type")).toString() == type) found << frame;
        }
        return found;
    }

signals:
    void connected();
    void frameReceived(const QJsonObject& frame);

private:
    void onText(QWebSocket* socket, const QString& text) {
        const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
        frames << frame;
        texts << text;
        m_socket = socket;
        const QString type = frame.value(QLatin1String("type")).toString();
        if (type == QLatin1String("auth") && answerAuth) {
            reply(frame, QStringLiteral("auth_ok"), QJsonObject{{"userId", "1"}});
        } else if (type == QLatin1String("ping")) {
            if (answerPings) reply(frame, QStringLiteral("pong"));
        } else if (respond) {
            respond(frame);
        }
        emit frameReceived(frame);
    }

    QWebSocketServer m_server;
    QPointer<QWebSocket> m_socket;
};

}  // namespace veltro::test
