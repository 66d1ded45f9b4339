#pragma once
// The stand-in server on a thread of its own, so that its work is never counted as the
// client's: the client's objects stay on the main thread.

#include "stand_in_server.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <ctime>
#include <functional>

namespace veltro::bench {

class ServerOnThread {
public:
    // The server keeps its data in the file at `databasePath`. Throws when it cannot start.
    explicit ServerOnThread(const QString& databasePath);
    ~ServerOnThread();
    ServerOnThread(const ServerOnThread&) = delete;
    ServerOnThread& operator=(const ServerOnThread&) = delete;

    QUrl origin() const { return m_origin; }
    // The socket's address for WsClient and raw sockets alike.
    QUrl webSocketUrl() const;
    QString databasePath() const { return m_databasePath; }

    // Runs `work` on the server's thread and waits for it.
    void run(const std::function<void()>& work);
    // Queues `work` on the server's thread and returns at once.
    void post(std::function<void()> work);
    // The object whose thread is the server's, as a parent or context there.
    QObject* anchor() const { return m_anchor; }

    // An account whose password is "secret-pass-1" and whose username is `name`.
    server::TestAccount createAccount(const QString& name);

    // CPU seconds the server's thread used so far.
    double cpuSeconds() const;

private:
    QThread m_thread;
    QObject* m_anchor = nullptr;
    server::StandInServer* m_server = nullptr;
    QString m_databasePath;
    QUrl m_origin;
    clockid_t m_cpuClock{};
};

inline const QString kAccountPassword = QStringLiteral("secret-pass-1");

// CPU seconds of `clock` (a thread's or the process's).
double cpuSecondsOf(clockid_t clock);

// Writes `perChat` text messages from `senderId` straight into the server's database, in every
// chat of `chatIds`, after those the chats hold: sending them over the socket would measure the
// server.
void seedServerMessages(const QString& databasePath, const QStringList& chatIds, int perChat,
                        const QString& senderId);

}  // namespace veltro::bench
