/*
 * Keeps chats, messages, outbox items, media paths, drafts and cursors in insertion-ordered maps
 * and serves the LocalStore contract from them. Writes change the maps and report what they
 * touched through the base class's signals, on which the watches read again through the get
 * operations. A signal therefore belongs after the whole change is in place. Nothing here locks:
 * operations stay atomic because they run on the UI thread without suspending, so a co_await
 * between a read and its write would let another operation in.
 */
#pragma once

#include "features/chats/data/local/insertion_ordered_map.h"
#include "features/chats/data/local/local_store.h"

namespace veltro {

// The local store held in memory, used when the database cannot be opened: the data lives as
// long as the process. Every operation completes without waiting, so none interleave.
class InMemoryStore : public LocalStore {
    Q_OBJECT
public:
    explicit InMemoryStore(QObject* parent = nullptr);

    QCoro::Task<> init() override;
    QCoro::Task<> clearAll() override;

    QCoro::Task<QList<Chat>> getChats() override;
    QCoro::Task<std::optional<Chat>> getChat(QString chatId) override;
    QCoro::Task<> upsertChat(Chat chat) override;
    QCoro::Task<> upsertChats(QList<Chat> chats) override;
    QCoro::Task<QList<Chat>> mergeChats(QList<Chat> chats, FetchedChatMerge merge) override;
    QCoro::Task<> deleteChat(QString chatId) override;
    QCoro::Task<std::optional<Chat>> updateChat(QString chatId, ChatChange change) override;
    // The position never moves back: with 20 stored, a call with 15 leaves 20, and the unread
    // count is taken above 20, not above 15.
    QCoro::Task<> applyReadPosition(QString chatId, qint64 seq, QString myUserId) override;

    QCoro::Task<QList<Message>> getMessages(QString chatId) override;
    // Pending messages come last in display order and so use up the limit: confirmed 1 to 5 plus
    // one pending message with limit 3 gives 4, 5 and the pending one.
    QCoro::Task<QList<Message>> getMessageWindow(QString chatId, int limit) override;
    QCoro::Task<> upsertMessage(Message message) override;
    QCoro::Task<> upsertMessages(QList<Message> messages) override;
    // Whether a message was stored has to be looked up before it is written. The list is handled
    // in order, so a seq that appears twice in it counts as stored the second time.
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
    // Confirming changes the message's key as well as its seq, so the entry has to move: pending
    // seq -3 with client id "a" confirmed as 42 goes from "c:a" to "s:42", and watchers need both
    // -3 and 42.
    QCoro::Task<> ackMessage(QString clientMsgId, qint64 seq, QString serverId,
                             DateTime createdAt) override;
    QCoro::Task<qint64> localLastSeq(QString chatId) override;
    // Pending messages have negative seqs, so a plain minimum over the chat would return one of
    // them; only seq > 0 counts.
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
    // Takes the messages nearest to the bound: of seqs 1 to 10, those before 8 with limit 3 are 5,
    // 6, 7, not 1, 2, 3.
    QCoro::Task<QList<Message>> getMessagesBefore(QString chatId, qint64 beforeSeq,
                                                  int limit) override;
    QCoro::Task<QList<Message>> getMessagesAfter(QString chatId, qint64 afterSeq,
                                                 int limit) override;

    // "c:" + client id for a pending message that has one, else "s:" + seq.
    static QString messageKey(const Message& message);

private:
    using MessageMap = InsertionOrderedMap<QString, Message>;

    // Sorting is needed on read because replacing a chat leaves its place in the map, even when
    // its last message is now the newest.
    QList<Chat> sortedChats() const;
    // Not a plain sort by seq, which would put pending messages first: seqs 5, -1, 3 come out as
    // 3, 5, -1.
    QList<Message> sortedMessages(const QString& chatId) const;
    // Stores the message, keeping a hidden flag already stored under its key; notes the seqs
    // it wrote or replaced in `changed`.
    void storeMessage(Message message, ChangedMessages& changed);
    // Applies the changes (when any) to a stored chat; answers the chat afterwards.
    std::optional<Chat> changeChat(const QString& chatId,
                                   const std::optional<Chat::Changes>& changes);
    qint64 unreadIn(const QString& chatId, qint64 afterSeq, const QString& myUserId) const;
    // The first message with that client id, over the chats and their messages in order.
    std::pair<QString, const Message*> firstWithClientMsgId(const QString& clientMsgId) const;

    InsertionOrderedMap<QString, Chat> m_chats;
    // Chat id, then messageKey. Subscripting with an unknown chat id inserts an empty map, so
    // lookups that must not write use find. A pointer to a message survives inserts but not the
    // removal of its entry.
    InsertionOrderedMap<QString, MessageMap> m_messages;
    InsertionOrderedMap<QString, OutboxItem> m_outbox;
    InsertionOrderedMap<QString, MediaLocalPaths> m_media;
    InsertionOrderedMap<QString, QString> m_drafts;
    // A chat without an entry reads as cursor 0.
    InsertionOrderedMap<QString, qint64> m_cursors;
};

}  // namespace veltro
