#include "features/chats/data/local/guarded_local_store.h"

#include "core/async/uncaught_error.h"
#include "features/chats/data/local/in_memory_store.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>

#include <stdexcept>

namespace veltro {

namespace {
Q_LOGGING_CATEGORY(lcStore, "veltro.store")
}

GuardedLocalStore::GuardedLocalStore(std::unique_ptr<LocalStore> database, QObject* parent)
    : LocalStore(parent), m_database(std::move(database)), m_memory(std::make_unique<InMemoryStore>()) {
    m_current = m_database ? m_database.get() : m_memory.get();
    if (m_database) forwardSignalsOf(m_database.get());
    forwardSignalsOf(m_memory.get());
}

GuardedLocalStore::~GuardedLocalStore() = default;

void GuardedLocalStore::forwardSignalsOf(LocalStore* store) {
    // Only the store in use speaks: a late write to the other one changes nothing on screen.
    connect(store, &LocalStore::chatsChanged, this, [this, store] {
        if (m_current == store) emit chatsChanged();
    });
    connect(store, &LocalStore::messagesChanged, this, [this, store](const QString& chatId) {
        if (m_current == store) emit messagesChanged(chatId);
    });
    connect(store, &LocalStore::allMessagesChanged, this, [this, store] {
        if (m_current == store) emit allMessagesChanged();
    });
    connect(store, &LocalStore::draftsChanged, this, [this, store] {
        if (m_current == store) emit draftsChanged();
    });
}

void GuardedLocalStore::use(LocalStore* store) {
    if (m_current == store) return;
    m_current = store;
    emit chatsChanged();
    emit draftsChanged();
    emit allMessagesChanged();
}

QCoro::Task<> GuardedLocalStore::init() { return m_memory->init(); }

QCoro::Task<> GuardedLocalStore::clearAll() {
    QPointer<GuardedLocalStore> self(this);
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
    co_await m_memory->clearAll();
    if (!self) co_return;
    if (!persistent()) {
        if (!failure) throw std::runtime_error("the database could not be opened, so its rows are still there");
        std::rethrow_exception(failure);
    }
    qCDebug(lcStore).noquote() << "the database could not be cleared (" + describeException(failure) +
                                      "); the chats are kept in memory from now on";
    use(m_memory.get());
    emit switchedToMemory();
    std::rethrow_exception(failure);
}

QCoro::Task<QList<Chat>> GuardedLocalStore::getChats() { return current().getChats(); }
QCoro::Task<std::optional<Chat>> GuardedLocalStore::getChat(QString chatId) { return current().getChat(std::move(chatId)); }
QCoro::Task<> GuardedLocalStore::upsertChat(Chat chat) { return current().upsertChat(std::move(chat)); }
QCoro::Task<> GuardedLocalStore::upsertChats(QList<Chat> chats) { return current().upsertChats(std::move(chats)); }
QCoro::Task<> GuardedLocalStore::deleteChat(QString chatId) { return current().deleteChat(std::move(chatId)); }

QCoro::Task<QList<Message>> GuardedLocalStore::getMessages(QString chatId) {
    return current().getMessages(std::move(chatId));
}
QCoro::Task<QList<Message>> GuardedLocalStore::getMessageWindow(QString chatId, int limit) {
    return current().getMessageWindow(std::move(chatId), limit);
}
QCoro::Task<> GuardedLocalStore::upsertMessage(Message message) { return current().upsertMessage(std::move(message)); }
QCoro::Task<> GuardedLocalStore::upsertMessages(QList<Message> messages) {
    return current().upsertMessages(std::move(messages));
}
QCoro::Task<std::optional<Message>> GuardedLocalStore::findBySeq(QString chatId, qint64 seq) {
    return current().findBySeq(std::move(chatId), seq);
}
QCoro::Task<std::optional<Message>> GuardedLocalStore::findByClientMsgId(QString clientMsgId) {
    return current().findByClientMsgId(std::move(clientMsgId));
}
QCoro::Task<std::optional<Message>> GuardedLocalStore::findByPollId(QString pollId) {
    return current().findByPollId(std::move(pollId));
}
QCoro::Task<> GuardedLocalStore::hideMessageLocally(QString chatId, qint64 seq) {
    return current().hideMessageLocally(std::move(chatId), seq);
}
QCoro::Task<> GuardedLocalStore::applyReadCounts(QString chatId, ReadCounts counts) {
    return current().applyReadCounts(std::move(chatId), std::move(counts));
}
QCoro::Task<> GuardedLocalStore::removePendingMessage(QString clientMsgId) {
    return current().removePendingMessage(std::move(clientMsgId));
}
QCoro::Task<> GuardedLocalStore::ackMessage(QString clientMsgId, qint64 seq, QString serverId, DateTime createdAt) {
    return current().ackMessage(std::move(clientMsgId), seq, std::move(serverId), createdAt);
}
QCoro::Task<qint64> GuardedLocalStore::localLastSeq(QString chatId) { return current().localLastSeq(std::move(chatId)); }
QCoro::Task<qint64> GuardedLocalStore::localFirstSeq(QString chatId) { return current().localFirstSeq(std::move(chatId)); }
QCoro::Task<> GuardedLocalStore::clearConfirmedMessages(QString chatId) {
    return current().clearConfirmedMessages(std::move(chatId));
}

QCoro::Task<qint64> GuardedLocalStore::getUpdateCursor(QString chatId) {
    return current().getUpdateCursor(std::move(chatId));
}
QCoro::Task<> GuardedLocalStore::setUpdateCursor(QString chatId, qint64 ms) {
    return current().setUpdateCursor(std::move(chatId), ms);
}

QCoro::Task<std::optional<Chat>> GuardedLocalStore::updateChat(QString chatId, ChatChange change) {
    return current().updateChat(std::move(chatId), std::move(change));
}
QCoro::Task<QList<Chat>> GuardedLocalStore::mergeChats(QList<Chat> chats, FetchedChatMerge merge) {
    return current().mergeChats(std::move(chats), std::move(merge));
}
QCoro::Task<std::optional<Message>> GuardedLocalStore::updateMessage(QString chatId, qint64 seq,
                                                                     MessageChange change) {
    return current().updateMessage(std::move(chatId), seq, std::move(change));
}
QCoro::Task<> GuardedLocalStore::applyReadPosition(QString chatId, qint64 seq, QString myUserId) {
    return current().applyReadPosition(std::move(chatId), seq, std::move(myUserId));
}
QCoro::Task<QList<IncomingStored>> GuardedLocalStore::storeIncomingMessages(
    QList<Message> messages, IncomingChatChange change) {
    return current().storeIncomingMessages(std::move(messages), std::move(change));
}
QCoro::Task<qint64> GuardedLocalStore::countUnread(QString chatId, qint64 afterSeq, QString myUserId) {
    return current().countUnread(std::move(chatId), afterSeq, std::move(myUserId));
}
QCoro::Task<qint64> GuardedLocalStore::newestVisibleSeq(QString chatId) {
    return current().newestVisibleSeq(std::move(chatId));
}
QCoro::Task<> GuardedLocalStore::queueMessage(Message message, OutboxItem item) {
    return current().queueMessage(std::move(message), std::move(item));
}
QCoro::Task<int> GuardedLocalStore::failOrphanedPendingMessages(DateTime before) {
    return current().failOrphanedPendingMessages(std::move(before));
}
QCoro::Task<> GuardedLocalStore::enqueueOutbox(OutboxItem item) { return current().enqueueOutbox(std::move(item)); }
QCoro::Task<QList<OutboxItem>> GuardedLocalStore::pendingOutbox() { return current().pendingOutbox(); }
QCoro::Task<> GuardedLocalStore::setOutboxStatus(QString clientMsgId, QString status) {
    return current().setOutboxStatus(std::move(clientMsgId), std::move(status));
}
QCoro::Task<> GuardedLocalStore::setOutboxAttachment(QString clientMsgId, QString attachmentId) {
    return current().setOutboxAttachment(std::move(clientMsgId), std::move(attachmentId));
}
QCoro::Task<> GuardedLocalStore::removeOutbox(QString clientMsgId) { return current().removeOutbox(std::move(clientMsgId)); }

QCoro::Task<std::optional<QString>> GuardedLocalStore::getDraft(QString chatId) {
    return current().getDraft(std::move(chatId));
}
QCoro::Task<DraftMap> GuardedLocalStore::getDrafts() { return current().getDrafts(); }
QCoro::Task<> GuardedLocalStore::setDraft(QString chatId, QString text) {
    return current().setDraft(std::move(chatId), std::move(text));
}

QCoro::Task<std::optional<MediaLocalPaths>> GuardedLocalStore::getMediaLocal(QString key) {
    return current().getMediaLocal(std::move(key));
}
QCoro::Task<> GuardedLocalStore::putMediaLocal(QString key, MediaLocalPaths paths) {
    return current().putMediaLocal(std::move(key), std::move(paths));
}

}  // namespace veltro
