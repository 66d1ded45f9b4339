#include "features/chats/data/local/store_watches.h"

#include "core/async/start_detached.h"

namespace veltro {

namespace {

// Reads the current value and hands it to the watch when both still exist. The read of an
// asynchronous store is queued behind the write that caused it, so values arrive in order.
template <class Watch, class Read, class Emit>
void readInto(Watch* watch, QPointer<LocalStore> store, Read read, Emit emitValue) {
    if (!store) return;
    QPointer<Watch> guard(watch);
    startDetached(
        [](QPointer<Watch> guard, QPointer<LocalStore> store, Read read,
           Emit emitValue) -> QCoro::Task<> {
            auto value = co_await read(store.data());
            if (guard) emitValue(guard.data(), value);
        }(guard, store, std::move(read), std::move(emitValue)),
        [guard](const QString& error) {
            if (guard) emit guard->failed(error);
        });
}

}  // namespace

ChatsWatch::ChatsWatch(LocalStore* store) : m_store(store) {
    connect(store, &LocalStore::chatsChanged, this, &ChatsWatch::refresh);
}

void ChatsWatch::start() {
    m_started = true;
    refresh();
}

void ChatsWatch::refresh() {
    if (!m_started) return;
    readInto(
        this, m_store, [](LocalStore* store) { return store->getChats(); },
        [](ChatsWatch* watch, const QList<Chat>& chats) { emit watch->changed(chats); });
}

MessagesWatch::MessagesWatch(LocalStore* store, QString chatId, int limit)
    : m_store(store), m_chatId(std::move(chatId)), m_limit(limit) {
    connect(store, &LocalStore::messagesChanged, this, [this](const QString& changedChatId) {
        if (changedChatId == m_chatId) refresh();
    });
    connect(store, &LocalStore::allMessagesChanged, this, &MessagesWatch::refresh);
}

void MessagesWatch::start() {
    m_started = true;
    refresh();
}

void MessagesWatch::refresh() {
    if (!m_started) return;
    readInto(
        this, m_store,
        [chatId = m_chatId, limit = m_limit](LocalStore* store) {
            return store->getMessageWindow(chatId, limit);
        },
        [](MessagesWatch* watch, const QList<Message>& messages) {
            emit watch->changed(messages);
        });
}

DraftsWatch::DraftsWatch(LocalStore* store) : m_store(store) {
    connect(store, &LocalStore::draftsChanged, this, &DraftsWatch::refresh);
}

void DraftsWatch::start() {
    m_started = true;
    refresh();
}

void DraftsWatch::refresh() {
    if (!m_started) return;
    readInto(
        this, m_store, [](LocalStore* store) { return store->getDrafts(); },
        [](DraftsWatch* watch, const DraftMap& drafts) { emit watch->changed(drafts); });
}

std::unique_ptr<ChatsWatch> LocalStore::watchChats() {
    return std::make_unique<ChatsWatch>(this);
}

std::unique_ptr<MessagesWatch> LocalStore::watchMessages(const QString& chatId, int limit) {
    return std::make_unique<MessagesWatch>(this, chatId, limit);
}

std::unique_ptr<DraftsWatch> LocalStore::watchDrafts() {
    return std::make_unique<DraftsWatch>(this);
}

}  // namespace veltro
