#pragma once
// The stand-in server on its own thread with a sending account and receivers that each share a
// number of groups with it, titled "Room <i>"; the sender's socket stays open for messages to the
// receivers.

#include "frame_sender.h"
#include "ram_folder.h"
#include "server_on_thread.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace veltro::bench {

class ChatWorld {
public:
    ChatWorld();

    // Makes the account `receiver` and its `chats` groups with the sender, over REST as the
    // receiver.
    void addReceiver(const QString& receiver, int chats);
    // A fresh file for a client's store.
    QString storePath(const QString& name) const;

    ServerOnThread& server() { return m_server; }
    FrameSender& frames() { return *m_frames; }

private:
    QTemporaryDir m_dir{ramFolderTemplate()};
    ServerOnThread m_server{m_dir.filePath(QStringLiteral("server.sqlite"))};
    server::TestAccount m_sender = m_server.createAccount(QStringLiteral("bob"));
    std::unique_ptr<FrameSender> m_frames;
};

}  // namespace veltro::bench
