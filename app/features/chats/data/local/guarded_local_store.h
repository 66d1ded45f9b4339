#pragma once

#include "features/chats/data/local/local_store.h"

#include <memory>

namespace veltro {

class InMemoryStore;

// The store the application works with: the database's, until its rows could not be cleared
// (a full disk at sign-out or at a change of account). Another account must never see them, so
// from then on an empty in-memory store stands in, until a later clear of the database succeeds.
// Without a database (it could not be opened) every clear leaves the file's rows in place, so
// clearAll fails after emptying the in-memory store: the caller must not take the data for gone.
class GuardedLocalStore : public LocalStore {
    Q_OBJECT
public:
    // `database`, already initialised, may be null: the in-memory store is then the only one.
    explicit GuardedLocalStore(std::unique_ptr<LocalStore> database, QObject* parent = nullptr);
    ~GuardedLocalStore() override;

    // The database's store is the one in use.
    bool persistent() const { return m_current == m_database.get(); }

    // Prepares the in-memory store.
    QCoro::Task<> init() override;
    // Empties the database's store, or when that fails, moves to an empty in-memory store and
    // fails with the database's error.
    QCoro::Task<> clearAll() override;

    QCoro::Task<QList<Chat>> getChats() override;
    QCoro::Task<std::optional<Chat>> getChat(QString chatId) override;
    QCoro::Task<> upsertChat(Chat chat) override;
    QCoro::Task<> upsertChats(QList<Chat> chats) override;
    QCoro::Task<> deleteChat(QString chatId) override;
    QCoro::Task<QList<Chat>> mergeChats(QList<Chat> chats, FetchedChatMerge merge) override;
    QCoro::Task<std::optional<Message>> updateMessage(QString chatId, qint64 seq,
                                                      MessageChange change) override;
    QCoro::Task<std::optional<Chat>> updateChat(QString chatId, ChatChange change) override;
    QCoro::Task<> applyReadPosition(QString chatId, qint64 seq, QString myUserId) override;

    QCoro::Task<QList<Message>> getMessages(QString chatId) override;
    QCoro::Task<QList<Message>> getMessageWindow(QString chatId, int limit) override;
    QCoro::Task<> upsertMessage(Message message) override;
    QCoro::Task<> upsertMessages(QList<Message> messages) override;
    QCoro::Task<QList<IncomingStored>> storeIncomingMessages(QList<Message> messages,
                                                             IncomingChatChange change) override;
    QCoro::Task<qint64> countUnread(QString chatId, qint64 afterSeq, QString myUserId) override;
    QCoro::Task<qint64> newestVisibleSeq(QString chatId) override;
    QCoro::Task<std::optional<Message>> findBySeq(QString chatId, qint64 seq) override;
    QCoro::Task<std::optional<Message>> findByClientMsgId(QString clientMsgId) override;
    QCoro::Task<std::optional<Message>> findByPollId(QString pollId) override;
    QCoro::Task<> hideMessageLocally(QString chatId, qint64 seq) override;
    QCoro::Task<> applyReadCounts(QString chatId, ReadCounts counts) override;
    QCoro::Task<> removePendingMessage(QString clientMsgId) override;
    QCoro::Task<> ackMessage(QString clientMsgId, qint64 seq, QString serverId,
                             DateTime createdAt) override;
    QCoro::Task<qint64> localLastSeq(QString chatId) override;
    QCoro::Task<qint64> localFirstSeq(QString chatId) override;
    QCoro::Task<> clearConfirmedMessages(QString chatId) override;

    QCoro::Task<qint64> getUpdateCursor(QString chatId) override;
    QCoro::Task<> setUpdateCursor(QString chatId, qint64 ms) override;

    QCoro::Task<> enqueueOutbox(OutboxItem item) override;
    QCoro::Task<> queueMessage(Message message, OutboxItem item) override;
    QCoro::Task<int> failOrphanedPendingMessages(DateTime before) override;
    QCoro::Task<QList<OutboxItem>> pendingOutbox() override;
    QCoro::Task<> setOutboxStatus(QString clientMsgId, QString status) override;
    QCoro::Task<> setOutboxAttachment(QString clientMsgId, QString attachmentId) override;
    QCoro::Task<> removeOutbox(QString clientMsgId) override;

    QCoro::Task<std::optional<QString>> getDraft(QString chatId) override;
    QCoro::Task<DraftMap> getDrafts() override;
    QCoro::Task<> setDraft(QString chatId, QString text) override;

    QCoro::Task<std::optional<MediaLocalPaths>> getMediaLocal(QString key) override;
    QCoro::Task<> putMediaLocal(QString key, MediaLocalPaths paths) override;

signals:
    // The database's store was just left for the in-memory one: nothing written from now on
    // outlives the process.
    void switchedToMemory();

private:
    LocalStore& current() { return *m_current; }
    // Makes `store` the one in use; watchers then read everything again.
    void use(LocalStore* store);
    void forwardSignalsOf(LocalStore* store);

    std::unique_ptr<LocalStore> m_database;
    std::unique_ptr<InMemoryStore> m_memory;
    LocalStore* m_current = nullptr;
};

}  // namespace veltro
