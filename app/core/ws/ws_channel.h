#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

namespace veltro {

// One WebSocket connection. Text written before the opening handshake completes is sent once
// it completes; binary frames are dropped; a failure to open, an error and a close all end the
// channel, and `ended` is emitted exactly once for them.
class WsChannel : public QObject {
    Q_OBJECT
public:
    // Texts above `maxMessageBytes` end the connection instead of being read.
    explicit WsChannel(quint64 maxMessageBytes, QObject* parent = nullptr);
    ~WsChannel() override;

    void open(const QUrl& url);
    // False when the channel has already ended.
    bool send(const QString& text);
    // Closes without emitting `ended`.
    void close();
    // The opening handshake completed at some time (the server was reached).
    bool wasOpened() const { return m_wasOpened; }

signals:
    void opened();
    void textReceived(const QString& text);
    void ended(const QString& reason);

private:
    void end(const QString& reason);

    QWebSocket m_socket;
    QStringList m_queued;
    bool m_open = false;
    bool m_wasOpened = false;
    bool m_ended = false;
};

}  // namespace veltro
