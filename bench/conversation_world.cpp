/*
 * Builds groups shared by a sender and a reader on a local server, copies their history into the
 * reader's store and drives the chat screen over it. Each add method creates the group through the
 * reader's API, fills it in the server's database or over the sender's socket, and records its id.
 * openReader walks those ids, so chats must be added before it. The free functions navigate
 * through a window's router or search its item tree.
 */
#include "conversation_world.h"

#include "await_task.h"
#include "chat_screen_window.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "painted_frames.h"
#include "waiting.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <sqlite3.h>

#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kSendTimeoutMs = 120'000;

// Takes the content item's first child as the root screen, so an item placed before it would be
// asked for the services instead.
Router& routerOf(ChatScreenWindow& screen) {
    const QList<QQuickItem*> roots = screen.window().contentItem()->childItems();
    ScreenServices* services = roots.isEmpty() ? nullptr : ScreenServices::forObject(roots.first());
    if (!services || !services->router()) throw std::runtime_error("the chat screen has no router");
    return *services->router();
}

// The reader has read every chat up to its newest message, on the server.
void markAllRead(const QString& databasePath, const QString& readerId) {
    sqlite3* db = nullptr;
    if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the server database");
    // If another connection holds a lock on the file, the update retries for up to 5 seconds
    // before it fails.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE members SET last_read_seq = (SELECT last_seq FROM chats WHERE id ="
                       " chat_id) WHERE user_id = ?",
                       -1, &update, nullptr);
    sqlite3_bind_int64(update, 1, readerId.toLongLong());
    const int step = sqlite3_step(update);
    sqlite3_finalize(update);
    // Copied before the close, because the message's memory belongs to the connection.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (step != SQLITE_DONE) throw std::runtime_error(error.toStdString());
}

}  // namespace

ConversationWorld::ConversationWorld()
    : m_reader(std::make_unique<ReceivingClient>(m_server, QStringLiteral("eve"),
                                                 m_dir.filePath(QStringLiteral("eve.sqlite")))),
      m_frames(std::make_unique<FrameSender>(m_server, m_sender.accessToken)) {}

// The sender goes while m_server still exists, since its destructor deletes the socket on the
// server's thread.
ConversationWorld::~ConversationWorld() {
    m_frames.reset();
    m_reader.reset();
}

QString ConversationWorld::addChat(const QString& title, int count) {
    const QString id =
        test::awaitTask(m_reader->chatsApi().createGroup({m_sender.id}, title), test::kUnbounded)
            .id;
    seedServerMessages(m_server.databasePath(), {id}, count, m_sender.id);
    m_chatIds << id;
    return id;
}

QString ConversationWorld::addPhotoChat(const QString& title, const QList<int>& albumSizes,
                                        const QList<SeededPhoto>& pictures) {
    const QString id =
        test::awaitTask(m_reader->chatsApi().createGroup({m_sender.id}, title), test::kUnbounded)
            .id;
    seedServerPhotos(m_server.databasePath(), id, m_sender.id, albumSizes, pictures);
    m_chatIds << id;
    return id;
}

QString ConversationWorld::addChat(const QString& title, const QStringList& texts) {
    const QString id =
        test::awaitTask(m_reader->chatsApi().createGroup({m_sender.id}, title), test::kUnbounded)
            .id;
    // The counter runs on across chats, so the wait is relative to it: with 1,000 acknowledged
    // before and 500 texts, it ends at 1,500.
    const int before = m_frames->acknowledged();
    for (const QString& text : texts) m_frames->send(id, text);
    if (!waitUntil([&] { return m_frames->acknowledged() >= before + texts.size(); },
                   kSendTimeoutMs))
        throw std::runtime_error("the server did not take every message");
    m_chatIds << id;
    return id;
}

ReceivingClient& ConversationWorld::openReader() {
    markAllRead(m_server.databasePath(), m_me.id);
    for (const QString& id : std::as_const(m_chatIds)) {
        qint64 after = 0;
        // Pages by the last message's seq: after a page ending at seq 50, the next request asks
        // for what follows 50. This needs pages in ascending order; an empty page ends the loop.
        while (true) {
            const QList<Message> page =
                test::awaitTask(m_reader->chatsApi().messagesAfter(id, after), test::kUnbounded);
            if (page.isEmpty()) break;
            test::awaitTask(m_reader->store().upsertMessages(page), test::kUnbounded);
            after = page.last().seq;
        }
    }
    m_reader->openChatList(int(m_chatIds.size()));
    return *m_reader;
}

void openChatOn(ChatScreenWindow& screen, const QString& chatId, const QString& title) {
    openChat(routerOf(screen), isWideLayout(screen.window().width()), chatId, title);
}

void showChatListOn(ChatScreenWindow& screen) {
    routerOf(screen).go(QStringLiteral("/chats"));
}

QList<QQuickItem*> bubblesOnScreen(QQuickWindow& window) {
    return itemsOnScreen(window, QStringLiteral("message_bubble"));
}

// Part of a text is enough, so "ok 6" is also found in a bubble showing "ok 60"; pass a text that
// tells the message apart.
bool showsBubbleWith(QQuickWindow& window, const QString& text) {
    for (QQuickItem* bubble : bubblesOnScreen(window)) {
        if (showsText(bubble, text)) return true;
    }
    return false;
}

// isVisible() is also false under a hidden parent, so a list inside a hidden screen is passed
// over.
QQuickItem* messageListView(QQuickWindow& window) {
    return findItemUnder(window.contentItem(), [](QQuickItem* item) {
        return item->objectName() == QLatin1String("message_list_view") && item->isVisible();
    });
}

}  // namespace veltro::bench
