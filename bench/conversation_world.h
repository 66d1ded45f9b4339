#pragma once
// What the conversation's benchmarks share: the stand-in server on its own thread, a sender and
// a reader whose groups with the sender hold a history that the reader has read, stored in the
// reader's SQLite store as an earlier session would have left it; the chat screen in a window
// over the reader's providers, and the chat opened the way the chat list opens it.

#include "frame_sender.h"
#include "photo_seed.h"
#include "ram_folder.h"
#include "receiving_client.h"
#include "server_on_thread.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace veltro::bench {

class ChatScreenWindow;

class ConversationWorld {
public:
    ConversationWorld();
    ~ConversationWorld();

    // A group of the reader's with the sender holding `count` messages of one line, written
    // straight into the server's database; gives the chat's id.
    QString addChat(const QString& title, int count);
    // A group holding the sender's photos, written straight into the server's database: one
    // bubble per entry of `albumSizes` (1: a single photo, more: an album of that many).
    QString addPhotoChat(const QString& title, const QList<int>& albumSizes,
                         const QList<SeededPhoto>& pictures);
    // A group holding `texts` from the sender in their order, sent over the sender's socket.
    QString addChat(const QString& title, const QStringList& texts);
    // Marks every chat read on the server, copies every chat's history into the reader's store
    // and opens the reader's chat list (which synchronises it); call once, after the chats.
    ReceivingClient& openReader();

    ReceivingClient& reader() { return *m_reader; }

private:
    QTemporaryDir m_dir{ramFolderTemplate()};
    ServerOnThread m_server{m_dir.filePath(QStringLiteral("server.sqlite"))};
    server::TestAccount m_sender = m_server.createAccount(QStringLiteral("bob"));
    server::TestAccount m_me = m_server.createAccount(QStringLiteral("eve"));
    std::unique_ptr<ReceivingClient> m_reader;
    std::unique_ptr<FrameSender> m_frames;
    QStringList m_chatIds;
};

// Opens the chat at "/chats/<id>" on `screen`'s router as a tap on its tile in a window of that
// width does.
void openChatOn(ChatScreenWindow& screen, const QString& chatId, const QString& title);
// Back to the chat list alone.
void showChatListOn(ChatScreenWindow& screen);
// The message bubbles on screen, top to bottom.
QList<QQuickItem*> bubblesOnScreen(QQuickWindow& window);
// Whether a bubble on screen shows a text that contains `text`.
bool showsBubbleWith(QQuickWindow& window, const QString& text);
// The chat screen's message ListView, or null when no chat screen is shown.
QQuickItem* messageListView(QQuickWindow& window);

}  // namespace veltro::bench
