#pragma once

#include "core/data/date_time.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/local/media_local_paths.h"
#include "features/chats/data/local/outbox_item.h"
#include "features/chats/data/message.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class ChatsWatch;
class MessagesWatch;
class DraftsWatch;
class ChatRowsWatch;
class MessageRowsWatch;

using DraftMap = QMap<QString, QString>;  // chat id -> draft text
using ReadCounts = QMap<qint64, qint64>;  // seq -> number of readers

// How one chat changes, given the chat as stored; none leaves it as it is. Atomic chat writes
// run it inside the store's own step (on the SQLite worker thread), so it uses only what it
// captured by value.
using ChatChange = std::function<std::optional<Chat::Changes>(const Chat& chat)>;
// How one message changes, given the message as stored; none leaves it as it is. Runs inside the
// store's step like ChatChange.
using MessageChange = std::function<std::optional<Message::Changes>(const Message& message)>;
// The same for the chat of an incoming message; `wasStored` tells whether the store held a
// message under its (chat, seq) before it was written.
using IncomingChatChange = std::function<std::optional<Chat::Changes>(
    const Chat& chat, const Message& message, bool wasStored)>;
// The chat to write for one that came from the server, given the stored chat with its id (none
// when it is not stored). Runs inside the store's step like ChatChange.
using FetchedChatMerge =
    std::function<Chat(const Chat& fetched, const std::optional<Chat>& stored)>;

// What one operation changed, as its change signal tells watchers: the records written or
// removed, or `all` when any of them may have changed (a clear, another store taking over).
struct ChangedChats {
    QSet<QString> ids;
    bool all = false;
};
// The messages of one chat, by seq: a pending message by its own (negative) seq, so a
// confirmation names both the pending seq that went and the confirmed one that came.
struct ChangedMessages {
    QSet<qint64> seqs;
    bool all = false;
};

// Where a chat's history sync starts from: its highest stored seq > 0 (hidden included) and its
// update cursor; 0 for either when there is none.
struct SyncPosition {
    qint64 lastSeq = 0;
    qint64 updateCursor = 0;
    bool operator==(const SyncPosition&) const = default;
};

struct IncomingStored {
    bool wasStored = false;    // a message was stored under (chat, seq) before
    std::optional<Chat> chat;  // the chat after the change; none when it is not stored
};

// The one place the client keeps its chat data on this machine: chats, messages, the outbox,
// drafts, local media paths and per-chat update cursors. Offline first: screens see only what
// the store gives them through its watches.
//
// Terms:
// - visible message: `hiddenLocally` not set;
// - display order: confirmed messages (seq > 0) by seq ascending, then pending ones (seq < 0)
//   by `createdAt` ascending;
// - chat order: chats with a `lastMessage` by its `createdAt`, newest first, then the others.
//
// Every operation runs on the UI thread and completes asynchronously; storage failures are
// thrown from the awaited task. A missing item is not an error (none, 0 or no change).
// Each operation's change appears to watchers as one step: the change signals below are emitted
// once the whole operation's change is in place (never between its parts), on the UI thread.
// A pending message and its queued item, written together.
struct QueuedMessage {
    Message message;
    OutboxItem item;
};

class LocalStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LocalStore() override = default;

    // Prepares the store; fails when it cannot be used.
    virtual QCoro::Task<> init() = 0;
    // Removes every chat, message, outbox item, media path, draft and cursor. Emits
    // chatsChanged, draftsChanged and allMessagesChanged.
    virtual QCoro::Task<> clearAll() = 0;

    // --- chats (chatsChanged after every write) ---
    virtual QCoro::Task<QList<Chat>> getChats() = 0;  // in chat order
    // The list in two reads, for a listener that shows its top before the rest is decoded: the
    // first `limit` chats, then every chat after `last` (the last of the first read). Both in
    // chat order with equal times by id, so that the two reads part the list without a gap or
    // an overlap. By default taken from getChats.
    virtual QCoro::Task<QList<Chat>> getChatsTop(int limit) {
        QList<Chat> chats = co_await getChats();
        std::stable_sort(chats.begin(), chats.end(), chatListPlaceBefore);
        co_return chats.first(std::min<qsizetype>(limit, chats.size()));
    }
    virtual QCoro::Task<QList<Chat>> getChatsBelow(Chat last) {
        QList<Chat> chats = co_await getChats();
        chats.removeIf([&last](const Chat& chat) { return !chatListPlaceBefore(last, chat); });
        std::stable_sort(chats.begin(), chats.end(), chatListPlaceBefore);
        co_return chats;
    }
    // The order of those reads: by the last message's time in milliseconds, newest first,
    // chats without one last; equal ones by id.
    static bool chatListPlaceBefore(const Chat& a, const Chat& b) {
        const auto ms = [](const Chat& chat) {
            return chat.lastMessage ? std::optional(chat.lastMessage->createdAt.millis())
                                    : std::nullopt;
        };
        const std::optional<qint64> x = ms(a), y = ms(b);
        if (x != y) return x.has_value() && (!y || *x > *y);
        return a.id < b.id;
    }
    // The members of each dialog (whose presence the user sees), without reading the rest of
    // the list. By default taken from getChats.
    virtual QCoro::Task<QList<QList<User>>> getDialogMembers() {
        const QList<Chat> chats = co_await getChats();
        QList<QList<User>> members;
        for (const Chat& chat : chats) {
            if (!chat.isGroup() && !chat.isChannel()) members.append(chat.members);
        }
        co_return members;
    }
    virtual QCoro::Task<std::optional<Chat>> getChat(QString chatId) = 0;
    // Replaces the stored chat whole.
    virtual QCoro::Task<> upsertChat(Chat chat) = 0;
    // One chatsChanged after the whole list.
    virtual QCoro::Task<> upsertChats(QList<Chat> chats) = 0;
    // upsertChats of what `merge` makes of each chat and its stored copy, read and written as one
    // step no other write of the store can come between. Answers the chats as written, in order.
    virtual QCoro::Task<QList<Chat>> mergeChats(QList<Chat> chats, FetchedChatMerge merge) = 0;
    // Removes the chat, its messages, draft and cursor (messagesChanged for it, draftsChanged when
    // a draft went, chatsChanged). Outbox items and media paths may stay.
    virtual QCoro::Task<> deleteChat(QString chatId) = 0;
    // Reads the chat, applies `change` and writes the result, as one step no other write of
    // the store can come between (concurrent read-then-write callers would lose updates).
    // Answers the chat as it is afterwards; none when it is not stored.
    virtual QCoro::Task<std::optional<Chat>> updateChat(QString chatId, ChatChange change) = 0;
    // The read position becomes the higher of the stored one and `seq`, and unreadCount the
    // number of visible, undeleted confirmed messages above it not sent by `myUserId`, in one
    // step. Nothing when the chat is not stored.
    virtual QCoro::Task<> applyReadPosition(QString chatId, qint64 seq, QString myUserId) = 0;

    // --- messages (messagesChanged(chatId) after every write of the chat's messages) ---
    // Every visible message of the chat in display order.
    virtual QCoro::Task<QList<Message>> getMessages(QString chatId) = 0;
    // The newest `limit` visible messages in display order (all of them when fewer).
    virtual QCoro::Task<QList<Message>> getMessageWindow(QString chatId, int limit) = 0;
    // Stores under (chatId, seq). A confirmed message with a clientMsgId first removes its pending
    // copy, so watchers never see both. A stored hidden message stays hidden.
    virtual QCoro::Task<> upsertMessage(Message message) = 0;
    // upsertMessage for each in order; each chat's messagesChanged once after all.
    virtual QCoro::Task<> upsertMessages(QList<Message> messages) = 0;
    // upsertMessage of each message from the server in order and, in the same step, `change`
    // of its chat after each; answers what each found (its chat as it was right after it).
    // One step for watchers, one commit for the whole list.
    virtual QCoro::Task<QList<IncomingStored>> storeIncomingMessages(QList<Message> messages,
                                                                     IncomingChatChange change) = 0;
    // Reads the confirmed message (chatId, seq), applies `change` and writes the result, as one
    // step no other write of the store can come between. Answers the message as it is
    // afterwards; none when it is not stored.
    virtual QCoro::Task<std::optional<Message>> updateMessage(QString chatId, qint64 seq,
                                                              MessageChange change) = 0;
    // Visible, undeleted messages of the chat with seq > afterSeq not sent by `myUserId`.
    virtual QCoro::Task<qint64> countUnread(QString chatId, qint64 afterSeq, QString myUserId) = 0;
    // The highest seq among the chat's visible messages; 0 when it has none.
    virtual QCoro::Task<qint64> newestVisibleSeq(QString chatId) = 0;
    // Hidden or not; callers pass seq > 0.
    virtual QCoro::Task<std::optional<Message>> findBySeq(QString chatId, qint64 seq) = 0;
    // Any chat, pending or confirmed, hidden or not.
    virtual QCoro::Task<std::optional<Message>> findByClientMsgId(QString clientMsgId) = 0;
    virtual QCoro::Task<std::optional<Message>> findByPollId(QString pollId) = 0;
    virtual QCoro::Task<> hideMessageLocally(QString chatId, qint64 seq) = 0;
    // Sets readCount of each stored message whose seq is in `counts`; empty changes nothing.
    virtual QCoro::Task<> applyReadCounts(QString chatId, ReadCounts counts) = 0;
    virtual QCoro::Task<> removePendingMessage(QString clientMsgId) = 0;
    // Turns the message with that client id into the confirmed one (seq, serverId, createdAt,
    // status sent), keeping what the pending message said; one step for watchers. Nothing when
    // no message has that client id, or when another message of its chat holds that seq.
    virtual QCoro::Task<> ackMessage(QString clientMsgId, qint64 seq, QString serverId,
                                     DateTime createdAt) = 0;
    // Highest / lowest seq > 0 of the chat, hidden included; 0 when none.
    virtual QCoro::Task<qint64> localLastSeq(QString chatId) = 0;
    virtual QCoro::Task<qint64> localFirstSeq(QString chatId) = 0;
    // Removes every confirmed message of the chat, hidden included; pending ones stay.
    virtual QCoro::Task<> clearConfirmedMessages(QString chatId) = 0;

    // --- update cursors (milliseconds on the server's clock; 0 when none) ---
    virtual QCoro::Task<qint64> getUpdateCursor(QString chatId) = 0;
    virtual QCoro::Task<> setUpdateCursor(QString chatId, qint64 ms) = 0;
    // localLastSeq and getUpdateCursor of every chat of `chatIds`, read as one step; a chat
    // with neither is left out.
    virtual QCoro::Task<QHash<QString, SyncPosition>> syncPositions(QList<QString> chatIds) = 0;

    // --- outbox ---
    // Replaces a queued item with the same clientMsgId.
    virtual QCoro::Task<> enqueueOutbox(OutboxItem item) = 0;
    // upsertMessage of a pending message and enqueueOutbox of its item as one write: after a
    // crash both are stored or neither is.
    QCoro::Task<> queueMessage(Message message, OutboxItem item) {
        return queueMessages({QueuedMessage{std::move(message), std::move(item)}});
    }
    // The same for several messages (an album) in one write: all of them or none.
    virtual QCoro::Task<> queueMessages(QList<QueuedMessage> messages) = 0;
    // Marks failed every pending message created before `before` that has no outbox item (its
    // sending was cut short by the end of the process), so that it can be retried; the count.
    virtual QCoro::Task<int> failOrphanedPendingMessages(DateTime before) = 0;
    // Items with status "pending", by createdAt ascending.
    virtual QCoro::Task<QList<OutboxItem>> pendingOutbox() = 0;
    virtual QCoro::Task<> setOutboxStatus(QString clientMsgId, QString status) = 0;
    virtual QCoro::Task<> setOutboxAttachment(QString clientMsgId, QString attachmentId) = 0;
    virtual QCoro::Task<> removeOutbox(QString clientMsgId) = 0;

    // --- drafts (draftsChanged after every setDraft) ---
    virtual QCoro::Task<std::optional<QString>> getDraft(QString chatId) = 0;
    virtual QCoro::Task<DraftMap> getDrafts() = 0;
    // A text blank after trimming removes the draft; otherwise stored untrimmed.
    virtual QCoro::Task<> setDraft(QString chatId, QString text) = 0;

    // --- local media paths ---
    virtual QCoro::Task<std::optional<MediaLocalPaths>> getMediaLocal(QString key) = 0;
    // Replaces both paths of a stored entry (mediaLocalChanged after).
    virtual QCoro::Task<> putMediaLocal(QString key, MediaLocalPaths paths) = 0;

    // --- reads of the records a change named (the row watches) ---
    // The stored chats among `ids`, in no particular order.
    virtual QCoro::Task<QList<Chat>> getChatsById(QList<QString> ids) = 0;
    // The visible messages of the chat among `seqs`, in no particular order.
    virtual QCoro::Task<QList<Message>> getMessagesBySeq(QString chatId, QList<qint64> seqs) = 0;
    // The newest `limit` visible confirmed messages of the chat with seq below `beforeSeq`, in
    // display order.
    virtual QCoro::Task<QList<Message>> getMessagesBefore(QString chatId, qint64 beforeSeq,
                                                          int limit) = 0;
    // The oldest `limit` visible confirmed messages of the chat with seq above `afterSeq`, in
    // display order.
    virtual QCoro::Task<QList<Message>> getMessagesAfter(QString chatId, qint64 afterSeq,
                                                         int limit) = 0;

    // --- watches: one per listener; connect to its `changed` signal, then call start(), which
    // emits the current value and then every value after a change, at most once per turn of
    // the event loop however many changes the turn brought. A watch may emit a value equal to
    // the previous one. Built on the signals below and the get operations above.
    std::unique_ptr<ChatsWatch> watchChats();
    std::unique_ptr<MessagesWatch> watchMessages(const QString& chatId, int limit);
    std::unique_ptr<DraftsWatch> watchDrafts();
    // The same for listeners that keep their own rows: the whole value once, then only the
    // records each turn's changes named (see ChatRowsWatch, MessageRowsWatch).
    std::unique_ptr<ChatRowsWatch> watchChatRows();
    std::unique_ptr<MessageRowsWatch> watchMessageRows(const QString& chatId, int limit,
                                                       qint64 ceiling = 0);

signals:
    void chatsChanged(const veltro::ChangedChats& changed);
    void messagesChanged(const QString& chatId, const veltro::ChangedMessages& changed);
    // Every chat's messages changed (after clearAll).
    void allMessagesChanged();
    void draftsChanged();
    // The paths stored under that media key were replaced.
    void mediaLocalChanged(const QString& key);
};

}  // namespace veltro

Q_DECLARE_METATYPE(veltro::ChangedChats)
Q_DECLARE_METATYPE(veltro::ChangedMessages)
