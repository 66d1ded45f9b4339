/*
 * Keeps listeners supplied with query results as the store changes. Store signals are gathered by
 * a TurnCoalescer into one flush per event loop turn, and the flush reads through readInto, which
 * emits the value or the failure. Some watches read their whole result again; the row watches
 * collect what changed and emit a full reset or a patch of the named rows. Signals that arrive
 * before start() cause no read, and start() then loads the current state.
 */
#include "features/chats/data/local/store_watches.h"

#include "core/async/start_detached.h"

namespace veltro {

namespace {

// Reads a value and hands it to the watch when both still exist. The read of an asynchronous
// store is queued behind the write that caused it, so values arrive in order.
template <class Watch, class Read, class Emit>
void readInto(Watch* watch, QPointer<LocalStore> store, Read read, Emit emitValue) {
    // The store is looked up through a QPointer, so a watch that outlives its store just stops
    // reading.
    if (!store) return;
    QPointer<Watch> guard(watch);
    // The lambda captures nothing and takes its state as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda and dangle after the first
    // suspension.
    startDetached(
        [](QPointer<Watch> guard, QPointer<LocalStore> store, Read read,
           Emit emitValue) -> QCoro::Task<> {
            auto value = co_await read(store.data());
            // The watch may have been deleted while the read was awaited; its value is then
            // dropped.
            if (guard) emitValue(guard.data(), value);
        }(guard, store, std::move(read), std::move(emitValue)),
        [guard](const QString& error) {
            if (guard) emit guard->failed(error);
        });
}

// Adds one change to those already pending. {a} and then {b} give {a, b}; once either side says
// everything, the flag stays set and further ids are not collected, as flush looks at the flag
// first.
template <class Id>
void merge(QSet<Id>& into, bool& all, const QSet<Id>& ids, bool everything) {
    all = all || everything;
    if (!all) into.unite(ids);
}

}  // namespace

TurnCoalescer::TurnCoalescer(std::function<void()> flush, QObject* parent)
    : QObject(parent), m_flush(std::move(flush)) {}

// However often this is called before the queued call runs, m_flush runs once: three writes
// signalled in one turn cost one read.
void TurnCoalescer::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the flush, so that a change signalled during it queues another turn
            // instead of being lost.
            m_scheduled = false;
            m_flush();
        },
        Qt::QueuedConnection);
}

ChatsWatch::ChatsWatch(LocalStore* store) : m_store(store), m_turn([this] { refresh(); }) {
    // The coalescer is the receiver, so the connection ends with it. The named ids are ignored
    // here, since the whole list is read again.
    connect(store, &LocalStore::chatsChanged, &m_turn, &TurnCoalescer::schedule);
}

void ChatsWatch::start() {
    m_started = true;
    refresh();
}

void ChatsWatch::refresh() {
    // A turn can be queued by a signal before start(); it ends here.
    if (!m_started) return;
    readInto(
        this, m_store, [](LocalStore* store) { return store->getChats(); },
        [](ChatsWatch* watch, const QList<Chat>& chats) { emit watch->changed(chats); });
}

MessagesWatch::MessagesWatch(LocalStore* store, QString chatId, int limit)
    : m_store(store), m_chatId(std::move(chatId)), m_limit(limit), m_turn([this] { refresh(); }) {
    connect(store, &LocalStore::messagesChanged, &m_turn, [this](const QString& changedChatId) {
        if (changedChatId == m_chatId) m_turn.schedule();
    });
    // This signal names no chat, so it counts for whichever chat is watched.
    connect(store, &LocalStore::allMessagesChanged, &m_turn, &TurnCoalescer::schedule);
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

DraftsWatch::DraftsWatch(LocalStore* store) : m_store(store), m_turn([this] { refresh(); }) {
    connect(store, &LocalStore::draftsChanged, &m_turn, &TurnCoalescer::schedule);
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

ChatRowsWatch::ChatRowsWatch(LocalStore* store) : m_store(store), m_turn([this] { flush(); }) {
    connect(store, &LocalStore::chatsChanged, this, [this](const ChangedChats& changed) {
        // Changes before start() need no record, because start() asks for everything.
        if (!m_started) return;
        merge(m_pending.ids, m_pending.all, changed.ids, changed.all);
        m_turn.schedule();
    });
}

void ChatRowsWatch::start() {
    m_started = true;
    // Marking everything as changed sends the first load down the same path as a later full
    // change, without waiting for a turn.
    m_pending = ChangedChats{{}, true};
    flush();
}

void ChatRowsWatch::flush() {
    // Takes the pending changes and leaves an empty set behind, so changes signalled during the
    // read collect for the next flush.
    const ChangedChats changed = std::exchange(m_pending, ChangedChats{});
    if (changed.all) {
        readInto(
            this, m_store, [](LocalStore* store) { return store->getChatsTop(kTopChats); },
            [](ChatRowsWatch* watch, const QList<Chat>& top) {
                emit watch->reset(top);
                // Fewer rows than asked for means the list ended within the top. A list of exactly
                // kTopChats still gets the second read, which may come back empty. This check also
                // comes before top.last(), which needs a non-empty list.
                if (top.size() < kTopChats) return;
                // Read after the top, so queued behind whatever was written meanwhile: a chat
                // that moved between the two reads is named in a later patch.
                readInto(
                    watch, watch->m_store,
                    [last = top.last()](LocalStore* store) { return store->getChatsBelow(last); },
                    [](ChatRowsWatch* watch, const QList<Chat>& below) {
                        // The removed set is empty because these rows only extend the reset just
                        // emitted.
                        if (!below.isEmpty()) emit watch->patched(ChatRowsPatch{below, {}});
                    });
            });
        return;
    }
    // Nothing is pending when start() has already flushed what a queued turn was meant for.
    if (changed.ids.isEmpty()) return;
    readInto(
        this, m_store,
        [ids = QList<QString>(changed.ids.begin(), changed.ids.end())](LocalStore* store) {
            return store->getChatsById(ids);
        },
        [named = changed.ids](ChatRowsWatch* watch, const QList<Chat>& stored) {
            // Each named chat counts as removed until the read returns it: with a, b and c named
            // and only a and c stored, the patch removes b.
            ChatRowsPatch patch{stored, named};
            for (const Chat& chat : stored) patch.removed.remove(chat.id);
            emit watch->patched(patch);
        });
}

MessageRowsWatch::MessageRowsWatch(LocalStore* store, QString chatId, int limit, qint64 ceiling)
    : m_store(store),
      m_chatId(std::move(chatId)),
      m_limit(limit),
      m_ceiling(ceiling),
      m_turn([this] { flush(); }) {
    connect(store, &LocalStore::messagesChanged, this,
            [this](const QString& changedChatId, const ChangedMessages& changed) {
                if (!m_started || changedChatId != m_chatId) return;
                merge(m_pending.seqs, m_pending.all, changed.seqs, changed.all);
                m_turn.schedule();
            });
    connect(store, &LocalStore::allMessagesChanged, this, [this] {
        if (!m_started) return;
        // Seqs collected earlier may stay in the set; flush tests the flag first and ignores them.
        m_pending.all = true;
        m_turn.schedule();
    });
}

void MessageRowsWatch::start() {
    m_started = true;
    refresh();
}

void MessageRowsWatch::refresh() {
    if (!m_started) return;
    // A full read covers the single seqs pending so far, so they are replaced. A turn already
    // queued for them then finds nothing to do.
    m_pending = ChangedMessages{{}, true};
    flush();
}

void MessageRowsWatch::flush() {
    const ChangedMessages changed = std::exchange(m_pending, ChangedMessages{});
    if (changed.all) {
        readInto(
            this, m_store,
            [chatId = m_chatId, limit = m_limit, ceiling = m_ceiling](LocalStore* store) {
                // A positive ceiling belongs to the window itself, hence the + 1: a ceiling of 500
                // asks for messages before 501. Zero or less means no ceiling.
                return ceiling > 0 ? store->getMessagesBefore(chatId, ceiling + 1, limit)
                                   : store->getMessageWindow(chatId, limit);
            },
            [](MessageRowsWatch* watch, const QList<Message>& window) {
                emit watch->reset(window);
            });
        return;
    }
    if (changed.seqs.isEmpty()) return;
    readInto(
        this, m_store,
        [chatId = m_chatId, seqs = QList<qint64>(changed.seqs.begin(), changed.seqs.end())](
            LocalStore* store) { return store->getMessagesBySeq(chatId, seqs); },
        [named = changed.seqs](MessageRowsWatch* watch, const QList<Message>& visible) {
            // Both sets go out: with seqs 7 and 8 named and only 7 read back, the listener can
            // tell that 8 has no visible row. Neither limit nor ceiling is applied, so a patch may
            // name seqs outside the window.
            emit watch->patched(MessageRowsPatch{named, visible});
        });
}

// Leaves the pending changes alone. The count asked for travels with the answer, so a listener can
// compare it with the number of rows it got.
void MessageRowsWatch::readBefore(qint64 beforeSeq, int count) {
    readInto(
        this, m_store,
        [chatId = m_chatId, beforeSeq, count](LocalStore* store) {
            return store->getMessagesBefore(chatId, beforeSeq, count);
        },
        [count](MessageRowsWatch* watch, const QList<Message>& older) {
            emit watch->olderRead(older, count);
        });
}

// The direction is returned with the page, as both kinds of read answer through the same signal.
void MessageRowsWatch::readPage(qint64 fromSeq, int count, bool older) {
    readInto(
        this, m_store,
        [chatId = m_chatId, fromSeq, count, older](LocalStore* store) {
            return older ? store->getMessagesBefore(chatId, fromSeq, count)
                         : store->getMessagesAfter(chatId, fromSeq, count);
        },
        [count, older](MessageRowsWatch* watch, const QList<Message>& page) {
            emit watch->pageRead(page, count, older);
        });
}

// The caller owns the watch and should connect to its signals before calling start(), since
// construction reads nothing.
std::unique_ptr<ChatsWatch> LocalStore::watchChats() {
    return std::make_unique<ChatsWatch>(this);
}

std::unique_ptr<MessagesWatch> LocalStore::watchMessages(const QString& chatId, int limit) {
    return std::make_unique<MessagesWatch>(this, chatId, limit);
}

std::unique_ptr<DraftsWatch> LocalStore::watchDrafts() {
    return std::make_unique<DraftsWatch>(this);
}

std::unique_ptr<ChatRowsWatch> LocalStore::watchChatRows() {
    return std::make_unique<ChatRowsWatch>(this);
}

std::unique_ptr<MessageRowsWatch> LocalStore::watchMessageRows(const QString& chatId, int limit,
                                                               qint64 ceiling) {
    return std::make_unique<MessageRowsWatch>(this, chatId, limit, ceiling);
}

}  // namespace veltro
