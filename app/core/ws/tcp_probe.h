#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace veltro {

// Whether a TCP connection to a host and port can be opened: the cheapest sign that a server
// is there. The connection is dropped as soon as it opens; nothing is sent over it. One probe
// runs at a time, and each ends within its time cap.
class TcpProbe : public QObject {
    Q_OBJECT
public:
    TcpProbe(QString host, quint16 port, std::chrono::milliseconds timeout,
             QObject* parent = nullptr);

    // Starts a probe unless one is running; `finished` tells its result.
    void start();
    // Abandons a running probe without a result.
    void cancel();

signals:
    void finished(bool reached);

private:
    void finish(bool reached);

    QString m_host;
    quint16 m_port;
    QTcpSocket m_socket;
    QTimer m_timeout;
    bool m_running = false;
};

}  // namespace veltro
