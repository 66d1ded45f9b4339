/*
 * Tries a TCP connection and reports whether it opened. The connection, a socket error and the
 * time cap all lead to finish(), and m_running lets just the first of them through to `finished`.
 */
#include "core/ws/tcp_probe.h"

namespace veltro {

TcpProbe::TcpProbe(QString host, quint16 port, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_port(port) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(false); });
    connect(&m_socket, &QTcpSocket::connected, this, [this] { finish(true); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
}

void TcpProbe::start() {
    if (m_running) return;
    m_running = true;
    m_timeout.start();
    m_socket.connectToHost(m_host, m_port);
}

void TcpProbe::cancel() {
    if (!m_running) return;
    m_running = false;
    m_timeout.stop();
    m_socket.abort();
}

void TcpProbe::finish(bool reached) {
    if (!m_running) return;
    // cancel() clears m_running before the signal goes out, so a slot on `finished` can call
    // start() again at once.
    cancel();
    emit finished(reached);
}

}  // namespace veltro
