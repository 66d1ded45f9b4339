/*
 * Wraps a QWebSocket so that its owner can write straight away and hears of an unasked end once.
 * Texts sent before the handshake wait in m_queued and go out in order when it completes. Errors
 * and disconnection both arrive in end(), where m_ended lets the first through; close() and the
 * destructor set that flag beforehand, so an end the owner asked for is not reported.
 */
#include "core/ws/ws_channel.h"

#include <utility>

namespace veltro {

WsChannel::WsChannel(quint64 maxMessageBytes, QObject* parent) : QObject(parent) {
    m_socket.setMaxAllowedIncomingMessageSize(maxMessageBytes);
    m_socket.setMaxAllowedIncomingFrameSize(maxMessageBytes);
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        m_open = true;
        m_wasOpened = true;
        // The queue is flushed before `opened` is emitted, so a text that a slot sends there
        // follows the earlier ones.
        const QStringList queued = std::exchange(m_queued, {});
        for (const QString& text : queued) m_socket.sendTextMessage(text);
        emit opened();
    });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &WsChannel::textReceived);
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) { end(m_socket.errorString()); });
    connect(&m_socket, &QWebSocket::disconnected, this,
            [this] { end(QStringLiteral("closed by the server")); });
}

WsChannel::~WsChannel() {
    m_ended = true;
    // abort() can still emit signals; with the connections cut, none reaches an object being
    // destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

void WsChannel::open(const QUrl& url) {
    m_socket.open(url);
}

bool WsChannel::send(const QString& text) {
    if (m_ended) return false;
    if (!m_open) {
        m_queued << text;
        return true;
    }
    m_socket.sendTextMessage(text);
    return m_socket.isValid();
}

void WsChannel::close() {
    m_queued.clear();
    // A connection that has already ended has nobody to say goodbye to: a close frame written
    // to its dead socket only makes Qt warn about an invalid socket.
    if (std::exchange(m_ended, true)) return;
    m_socket.close();
}

void WsChannel::end(const QString& reason) {
    if (m_ended) return;
    m_ended = true;
    m_open = false;
    emit ended(reason);
}

}  // namespace veltro
