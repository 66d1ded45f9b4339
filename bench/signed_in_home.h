#pragma once
// A signed-in user's home for spawning the real program: a throwaway HOME whose store holds
// `chats` cached chats (three messages each), whose preferences name the store's owner, and
// whose keyring (the D-Bus session's Secret Service) holds the session; the stand-in server on a
// thread of its own knows the user. Each start begins from the store as it was filled.

#include "server_on_thread.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace veltro::bench {

class SignedInHome {
public:
    explicit SignedInHome(int chats);
    ~SignedInHome();

    int chats() const { return m_chats; }
    // Puts back the store as it was filled: a running program may change it.
    void restoreStore() const;
    // The spawned program's environment: offscreen, software rendering, this home, this server,
    // and the log categories `logRules` turns on.
    QProcessEnvironment environment(const QString& logRules) const;
    // The chat list's debug line once it holds the cached chats.
    QByteArray chatListLoadedLine() const;

private:
    int m_chats;
    QTemporaryDir m_root;
    QString m_home;
    std::unique_ptr<ServerOnThread> m_server;
    QStringList m_storeFiles;
};

}  // namespace veltro::bench
