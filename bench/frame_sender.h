#pragma once
// A second account's own socket to the stand-in server, living on the server's thread: it
// writes "send_message" frames as another device would and counts the acknowledgements, and
// none of its work runs on the receiving client's threads.

#include "server_on_thread.h"

#include <QString>

#include <atomic>
#include <memory>

class QWebSocket;

namespace veltro::bench {

class FrameSender {
public:
    // Connects and signs in with `accessToken`; throws when the server does not accept it.
    FrameSender(ServerOnThread& server, const QString& accessToken);
    ~FrameSender();
    FrameSender(const FrameSender&) = delete;
    FrameSender& operator=(const FrameSender&) = delete;

    // Queues one text message on the server's thread and returns at once.
    void send(const QString& chatId, const QString& text);
    // Sends `count` messages "<prefix><i>", at most `inFlight` unacknowledged at a time, and
    // returns once the server acknowledged every one (the receiver may still be busy).
    void sendMany(const QString& chatId, const QString& prefix, int count, int inFlight);

    int acknowledged() const { return m_acks.load(); }

private:
    void write(const QString& chatId, const QString& text);  // on the server's thread

    ServerOnThread& m_server;
    QWebSocket* m_socket = nullptr;  // lives on the server's thread
    std::atomic<int> m_acks{0};
    std::atomic<bool> m_signedIn{false};
    std::atomic<bool> m_refused{false};
    int m_sent = 0;  // the server's thread only
};

}  // namespace veltro::bench
