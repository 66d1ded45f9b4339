#pragma once

#include "features/chats/data/local/local_store.h"
#include "features/chats/data/local/sqlite_database.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace veltro {

// The persistent LocalStore over the chat database. Each operation is one job on the
// database's worker, in one transaction where it writes; once the job is committed the store
// signals only what it wrote (the chat list, the drafts, the messages of the chats touched),
// so watches re-run only the queries whose data changed.
class SqliteStore : public LocalStore {
    Q_OBJECT
public:
    explicit SqliteStore(AppDatabase database, QObject* parent = nullptr);

    QCoro::Task<> init() override;
    QCoro::Task<> clearAll() override;

    QCoro::Task<QList<Chat>> getChats() override;
    QCoro::Task<QList<QList<User>>> getDialogMembers() override;
    QCoro::Task<QList<Chat>> getChatsTop(int limit) override;
    QCoro::Task<QList<Chat>> getChatsBelow(Chat last) override;
    QCoro::Task<std::optional<Chat>> getChat(QString chatId) override;
    QCoro::Task<> upsertChat(Chat chat) override;
    QCoro::Task<> upsertChats(QList<Chat> chats) override;
    QCoro::Task<QList<Chat>> mergeChats(QList<Chat> chats, FetchedChatMerge merge) override;
    QCoro::Task<> deleteChat(QString chatId) override;
    QCoro::Task<std::optional<Chat>> updateChat(QString chatId, ChatChange change) override;
    QCoro::Task<> applyReadPosition(QString chatId, qint64 seq, QString myUserId) override;

    QCoro::Task<QList<Message>> getMessages(QString chatId) override;
    QCoro::Task<QList<Message>> getMessageWindow(QString chatId, int limit) override;
    QCoro::Task<> upsertMessage(Message message) override;
    QCoro::Task<> upsertMessages(QList<Message> messages) override;
    QCoro::Task<QList<IncomingStored>> storeIncomingMessages(QList<Message> messages,
                                                             IncomingChatChange change) override;
    QCoro::Task<std::optional<Message>> updateMessage(QString chatId, qint64 seq,
                                                      MessageChange change) override;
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
    QCoro::Task<QHash<QString, SyncPosition>> syncPositions(QList<QString> chatIds) override;

    QCoro::Task<> enqueueOutbox(OutboxItem item) override;
    QCoro::Task<> queueMessages(QList<QueuedMessage> messages) override;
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

    QCoro::Task<QList<Chat>> getChatsById(QList<QString> ids) override;
    QCoro::Task<QList<Message>> getMessagesBySeq(QString chatId, QList<qint64> seqs) override;
    QCoro::Task<QList<Message>> getMessagesBefore(QString chatId, qint64 beforeSeq,
                                                  int limit) override;
    QCoro::Task<QList<Message>> getMessagesAfter(QString chatId, qint64 afterSeq,
                                                 int limit) override;

    const AppDatabase& database() const { return database_; }

    // What one committed job wrote, for the change signals.
    struct Written {
        ChangedChats chats;
        bool drafts = false;
        bool allMessages = false;
        QStringList messageChats;  // in the order first written
        QHash<QString, ChangedMessages> messages;
        QStringList mediaKeys;
        void messageOf(const QString& chatId, qint64 seq) { touch(chatId).seqs.insert(seq); }
        void allMessagesOf(const QString& chatId) { touch(chatId).all = true; }

    private:
        ChangedMessages& touch(const QString& chatId) {
            if (!messages.contains(chatId)) messageChats.append(chatId);
            return messages[chatId];
        }
    };

private:
    // Runs `body(session, written)` in one transaction on the worker, then signals what it
    // wrote (nothing when it failed: the transaction was rolled back).
    template <typename F>
    QCoro::Task<> write(F body);
    // The same for a body that answers a value of type R.
    template <typename R, typename F>
    QCoro::Task<R> writeAnswering(F body);
    void publish(const Written& written);
    // Reads and decodes chats of the list: `clauses` follow the table, `bind` gives their
    // parameters.
    QCoro::Task<QList<Chat>> readChatList(QByteArray clauses,
                                          std::function<void(SqliteStatement&)> bind);

    AppDatabase database_;
};

}  // namespace veltro
