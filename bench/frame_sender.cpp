/*
 * Sends chat messages over a web socket that lives on the server's thread, while the caller waits
 * on another. The constructor opens the socket and blocks until the server accepts or refuses the
 * token. After that, send and sendMany only post work to that thread, where write builds the
 * frames. The socket's handler reports back through atomics, and sendMany paces itself by the
 * acknowledgement count.
 */
#include "frame_sender.h"

#include "core/ws/ws_client.h"
#include "waiting.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <algorithm>
#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kSignInTimeoutMs = 10'000;
constexpr int kAckTimeoutMs = 120'000;

QString frameText(const QJsonObject& frame) {
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

}  // namespace

FrameSender::FrameSender(ServerOnThread& server, const QString& accessToken) : m_server(server) {
    const QUrl url = server.webSocketUrl();
    server.run([this, url, accessToken] {
        // Created inside run so that the socket belongs to the server's thread; its handlers, with
        // the socket as their context, run there too.
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, m_server.anchor());
        QObject::connect(m_socket, &QWebSocket::connected, m_socket, [this, accessToken] {
            const QJsonObject payload{{QStringLiteral("token"), accessToken},
                                      {QStringLiteral("platform"), QStringLiteral("windows")}};
            m_socket->sendTextMessage(frameText({{QStringLiteral("type"), QStringLiteral("auth")},
                                                 {QStringLiteral("id"), QStringLiteral("auth")},
                                                 {QStringLiteral("payload"), payload}}));
        });
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket,
                         [this](const QString& text) {
                             const QString type = QJsonDocument::fromJson(text.toUtf8())
                                                      .object()
                                                      .value(QStringLiteral("type"))
                                                      .toString();
                             if (type == QLatin1String("message_ack")) {
                                 ++m_acks;
                             } else if (type == QLatin1String("auth_ok")) {
                                 m_signedIn = true;
                             } else if (type == QLatin1String("error") && !m_signedIn) {
                                 m_refused = true;
                             }
                         });
        m_socket->open(url);
    });
    // Either answer ends the wait early; the second check then tells a refusal from a sign-in.
    if (!waitUntil([this] { return m_signedIn.load() || m_refused.load(); }, kSignInTimeoutMs) ||
        !m_signedIn)
        throw std::runtime_error("the sender's socket did not sign in");
}

FrameSender::~FrameSender() {
    m_server.run([this] { delete m_socket; });
}

void FrameSender::send(const QString& chatId, const QString& text) {
    // The strings are captured by value because the work may run after the caller's own are gone.
    m_server.post([this, chatId, text] { write(chatId, text); });
}

void FrameSender::write(const QString& chatId, const QString& text) {
    const QJsonObject payload{
        {QStringLiteral("chatId"), chatId},
        {QStringLiteral("clientMsgId"), WsClient::newId()},
        {QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("text"), text}}}};
    // The number in the id runs on across chats and across both sending methods, starting at
    // send-1.
    m_socket->sendTextMessage(
        frameText({{QStringLiteral("type"), QStringLiteral("send_message")},
                   {QStringLiteral("id"), QStringLiteral("send-%1").arg(++m_sent)},
                   {QStringLiteral("payload"), payload}}));
}

// Works in batches, each fully acknowledged before the next is posted: 250 messages with inFlight
// 100 go as 100, 100 and 50, waiting for 100, 200 and then 250 acknowledgements above base.
// inFlight must be at least 1, or sent would never advance. No earlier message should be
// unacknowledged at the start, since its acknowledgement would count here.
void FrameSender::sendMany(const QString& chatId, const QString& prefix, int count, int inFlight) {
    const int base = m_acks.load();
    for (int sent = 0; sent < count;) {
        const int chunk = std::min(inFlight, count - sent);
        const int from = sent;
        m_server.post([this, chatId, prefix, from, chunk] {
            for (int i = from; i < from + chunk; ++i) write(chatId, prefix + QString::number(i));
        });
        sent += chunk;
        if (!waitUntil([&] { return m_acks.load() - base >= sent; }, kAckTimeoutMs))
            throw std::runtime_error("the server did not acknowledge every message");
    }
}

}  // namespace veltro::bench
