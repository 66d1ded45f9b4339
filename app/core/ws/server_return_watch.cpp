#include "core/ws/server_return_watch.h"

#include "core/logging/log_categories.h"

namespace veltro {

ServerReturnWatch::ServerReturnWatch(QString host, quint16 port,
                                     std::chrono::milliseconds probeInterval,
                                     std::chrono::milliseconds probeTimeout, Socket socket,
                                     QObject* parent)
    : QObject(parent), m_socket(std::move(socket)), m_probe(std::move(host), port, probeTimeout) {
    m_probeTimer.setSingleShot(true);
    m_probeTimer.setInterval(probeInterval);
    connect(&m_probeTimer, &QTimer::timeout, &m_probe, &TcpProbe::start);
    connect(&m_probe, &TcpProbe::finished, this, [this](bool reached) {
        reached ? seenThere() : seenAway();
        if (m_probing) m_probeTimer.start();
    });
}

void ServerReturnWatch::attemptStarted() {
    m_attemptWoken = m_waking;
}

// The server is there and answers the socket; whatever else fails is for the back-off.
void ServerReturnWatch::socketOpened() {
    stop();
    m_trustUnopened = true;
}

void ServerReturnWatch::socketUnopened() {
    // A woken attempt failing like this means that the server the sign showed refuses the
    // socket, not that it is away again.
    if (m_attemptWoken) m_trustUnopened = false;
    if (m_trustUnopened) m_away = true;
    startProbing();
}

void ServerReturnWatch::stop() {
    m_away = false;
    m_probing = false;
    m_probeTimer.stop();
    m_probe.cancel();
}

void ServerReturnWatch::serverAnswered() {
    if (!m_socket.signedIn()) seenThere();
}

void ServerReturnWatch::serverUnreachable() {
    if (m_socket.signedIn()) return;
    seenAway();
    startProbing();
}

// Found away by a probe or a request of its own: a later sign of it there is its return.
void ServerReturnWatch::seenAway() {
    m_away = true;
    m_trustUnopened = true;
}

void ServerReturnWatch::seenThere() {
    if (!std::exchange(m_away, false) || !m_socket.waiting()) return;
    qCDebug(lcWs).noquote() << "ws: the server answers again, connecting without waiting";
    m_waking = true;
    m_socket.wake();
    m_waking = false;
}

void ServerReturnWatch::startProbing() {
    if (std::exchange(m_probing, true)) return;
    m_probeTimer.start();
}

}  // namespace veltro
