/*
 * Keeps a database store and an in-memory store side by side and points m_current at the one in
 * use, which target() hands to the forwarding base class. Signals of both are connected from the
 * start and filtered by m_current, so a switch needs no reconnecting. clearAll() is where the
 * switch happens: a successful database clear selects the database, a failed one the emptied
 * in-memory store.
 */
#include "features/chats/data/local/guarded_local_store.h"

#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/local/in_memory_store.h"

#include <QDebug>
#include <QPointer>

#include <stdexcept>

namespace veltro {

GuardedLocalStore::GuardedLocalStore(std::unique_ptr<LocalStore> database, QObject* parent)
    : ForwardingLocalStore(parent),
      m_database(std::move(database)),
      m_memory(std::make_unique<InMemoryStore>()) {
    m_current = m_database ? m_database.get() : m_memory.get();
    if (m_database) forwardSignalsOf(m_database.get());
    forwardSignalsOf(m_memory.get());
}

GuardedLocalStore::~GuardedLocalStore() = default;

void GuardedLocalStore::forwardSignalsOf(LocalStore* store) {
    // Only the store in use speaks: a late write to the other one changes nothing on screen.
    connect(store, &LocalStore::chatsChanged, this, [this, store](const ChangedChats& changed) {
        if (m_current == store) emit chatsChanged(changed);
    });
    connect(store, &LocalStore::messagesChanged, this,
            [this, store](const QString& chatId, const ChangedMessages& changed) {
                if (m_current == store) emit messagesChanged(chatId, changed);
            });
    connect(store, &LocalStore::allMessagesChanged, this, [this, store] {
        if (m_current == store) emit allMessagesChanged();
    });
    connect(store, &LocalStore::draftsChanged, this, [this, store] {
        if (m_current == store) emit draftsChanged();
    });
    connect(store, &LocalStore::mediaLocalChanged, this, [this, store](const QString& key) {
        if (m_current == store) emit mediaLocalChanged(key);
    });
}

void GuardedLocalStore::use(LocalStore* store) {
    if (m_current == store) return;
    m_current = store;
    // Whatever the new store emitted while it was not in use was filtered out, its own clear
    // included, so watchers are told here to read again.
    emit chatsChanged(ChangedChats{{}, true});
    emit draftsChanged();
    emit allMessagesChanged();
}

QCoro::Task<> GuardedLocalStore::init() {
    return m_memory->init();
}

QCoro::Task<> GuardedLocalStore::clearAll() {
    QPointer<GuardedLocalStore> self(this);
    // co_await is not allowed inside a catch block, so the error is kept here while the in-memory
    // store is cleared.
    std::exception_ptr failure;
    if (m_database) {
        try {
            co_await m_database->clearAll();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (!failure) {
            use(m_database.get());
            co_return;
        }
    }
    // Emptied before use() switches to it, so watchers that read again at once find no old rows.
    co_await m_memory->clearAll();
    if (!self) co_return;
    // Already on the in-memory store: with no failure recorded there is no database at all,
    // otherwise an earlier clear failed and this one did too. Neither case switches again.
    if (!persistent()) {
        if (!failure)
            throw std::runtime_error(
                "the database could not be opened, so its rows are still there");
        std::rethrow_exception(failure);
    }
    qCDebug(lcStore).noquote() << "the database could not be cleared (" +
                                      describeException(failure) +
                                      "); the chats are kept in memory from now on";
    use(m_memory.get());
    emit switchedToMemory();
    std::rethrow_exception(failure);
}

}  // namespace veltro
