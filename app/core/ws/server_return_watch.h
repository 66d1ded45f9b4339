#pragma once

#include "core/ws/tcp_probe.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace veltro {

// Notices the return of a server that the socket could not reach, so that a reconnection
// waiting out a long back-off is tried at once instead of up to its full wait after the return.
//
// The socket tells the watch about its attempts; requests over REST tell it whether the server
// answered. From an attempt that could not open its socket (or a request that found no server)
// until a socket opens again, the server is probed every interval: a TCP connection, dropped as
// soon as it opens. A sign of the server there (a probe or an answered request) that follows a
// sign of it away ends the socket's back-off wait.
//
// A server that accepts connections but refuses the socket is not asked in a loop: the probe
// finds it there each time, and an attempt that was woken and still could not open its socket is
// no sign of an absent server, so the back-off runs its course (after at most one early
// attempt) until a probe or a request finds the server away for itself.
class ServerReturnWatch : public QObject {
    Q_OBJECT
public:
    struct Socket {
        std::function<bool()> signedIn;  // the socket is up and signed in
        std::function<bool()> waiting;   // it waits out a back-off before its next attempt
        std::function<void()> wake;      // ends that wait with an attempt now
    };

    ServerReturnWatch(QString host, quint16 port, std::chrono::milliseconds probeInterval,
                      std::chrono::milliseconds probeTimeout, Socket socket,
                      QObject* parent = nullptr);

    // From the socket.
    void attemptStarted();
    void socketOpened();
    void socketUnopened();  // the attempt ended before its socket opened
    void stop();

    // From requests to the same server: a response came (one that is not a failure of the
    // server itself), or none could be had because the server could not be reached.
    void serverAnswered();
    void serverUnreachable();

private:
    void seenAway();
    void seenThere();
    void startProbing();

    Socket m_socket;
    TcpProbe m_probe;
    QTimer m_probeTimer;
    bool m_probing = false;
    bool m_away = false;          // the latest sign says the server is away
    bool m_attemptWoken = false;  // the current attempt was started by `wake`
    bool m_waking = false;
    bool m_trustUnopened = true;  // an attempt that could not open its socket means "away"
};

}  // namespace veltro
