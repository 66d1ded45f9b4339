/*
 * Keeps chats, messages, outbox items, drafts, media paths and update cursors in maps, so they are
 * gone when the object is. Messages sit in one map per chat, under a key made from the seq once
 * confirmed or from the client id while pending; storing, acknowledging and looking up rely on
 * that key agreeing with the message. Writes finish with the maps before they emit signals, so a
 * listener that reads back sees the whole step. Reads give out copies; message lists leave out
 * locally hidden messages, while lookups of a single message still find them.
 */
#include "features/chats/data/local/in_memory_store.h"

#include <QHash>

#include <algorithm>

namespace veltro {

namespace {

// Blank after trimming white space at both ends (Unicode white space and the byte-order mark).
bool isBlank(const QString& text) {
    // An empty text counts as blank too, since all_of holds for an empty range. The byte-order
    // mark is named because isSpace() does not cover it.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); });
}

// The prefixes keep the two kinds of key apart: seq 42 gives "s:42", a client id "42" gives
// "c:42".
QString confirmedKey(qint64 seq) {
    return QStringLiteral("s:") + QString::number(seq);
}
QString pendingKey(const QString& clientMsgId) {
    return QStringLiteral("c:") + clientMsgId;
}

ChangedChats chatsNamed(QSet<QString> ids) {
    return ChangedChats{std::move(ids), false};
}
ChangedMessages messagesNamed(QSet<qint64> seqs) {
    return ChangedMessages{std::move(seqs), false};
}
const ChangedMessages kAllMessages{{}, true};

// Per chat, in the order the chats were first touched: one signal each after a whole step.
struct TouchedMessages {
    QList<QString> chats;
    QHash<QString, ChangedMessages> changes;
    // QHash may move its values when it grows, so the reference is meant for use before the next
    // call of of().
    ChangedMessages& of(const QString& chatId) {
        if (!changes.contains(chatId)) chats.append(chatId);
        return changes[chatId];
    }
};

}  // namespace

InMemoryStore::InMemoryStore(QObject* parent) : LocalStore(parent) {}

// A pending message has a negative seq: seq -3 with client id "a" is kept under "c:a", without a
// client id under "s:-3". Looking up seq -3 by confirmedKey() therefore misses the first one.
QString InMemoryStore::messageKey(const Message& message) {
    if (message.seq < 0 && message.clientMsgId) return pendingKey(*message.clientMsgId);
    return confirmedKey(message.seq);
}

QList<Chat> InMemoryStore::sortedChats() const {
    QList<Chat> chats;
    chats.reserve(m_chats.size());
    for (const auto& entry : m_chats) chats.append(entry.second);
    // Newest last message first, chats without one at the end. Two chats without a last message
    // compare as equal, and the stable sort leaves them in the map's order.
    std::stable_sort(chats.begin(), chats.end(), [](const Chat& a, const Chat& b) {
        if (a.lastMessage && b.lastMessage)
            return a.lastMessage->createdAt > b.lastMessage->createdAt;
        return a.lastMessage.has_value() && !b.lastMessage.has_value();
    });
    return chats;
}

QList<Message> InMemoryStore::sortedMessages(const QString& chatId) const {
    QList<Message> messages;
    const MessageMap* map = m_messages.find(chatId);
    if (!map) return messages;
    for (const auto& entry : *map) {
        if (!entry.second.hiddenLocally) messages.append(entry.second);
    }
    // Confirmed messages come first by seq, then the pending ones by creation time, as their
    // negative seqs say nothing about their place: 7, -1, 5 becomes 5, 7, -1. The window and
    // paging reads rely on this order.
    std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        const bool aPending = a.seq < 0;
        const bool bPending = b.seq < 0;
        if (aPending && bPending) return a.createdAt < b.createdAt;
        if (aPending != bPending) return bPending;
        return a.seq < b.seq;
    });
    return messages;
}

// Puts a message under its key and notes the touched seqs; the caller emits the signal. A
// confirmed message takes the place of its pending copy: with seq -1 under "c:a", the arrival of
// seq 12 with client id "a" removes "c:a", fills "s:12" and reports both -1 and 12.
void InMemoryStore::storeMessage(Message message, ChangedMessages& changed) {
    MessageMap& map = m_messages[message.chatId];
    if (message.seq > 0 && message.clientMsgId) {
        const QString pending = pendingKey(*message.clientMsgId);
        if (const Message* copy = map.find(pending)) {
            // Read before the removal, after which the pointer is no longer valid.
            changed.seqs.insert(copy->seq);
            map.remove(pending);
        }
    }
    changed.seqs.insert(message.seq);
    const QString key = messageKey(message);
    // A message that comes in again does not know it was hidden here, so the flag is carried over;
    // otherwise the next fetch would bring it back on screen.
    if (const Message* stored = map.find(key); stored && stored->hiddenLocally) {
        message.hiddenLocally = true;
    }
    map.insert(key, std::move(message));
}

// Walks through the chats because a confirmed message is kept under its seq and cannot be reached
// by client id. The pointer leads into the map and holds until that map changes; null means not
// found.
std::pair<QString, const Message*> InMemoryStore::firstWithClientMsgId(
    const QString& clientMsgId) const {
    for (const auto& [chatId, map] : m_messages) {
        for (const auto& entry : map) {
            if (entry.second.clientMsgId == clientMsgId) return {entry.first, &entry.second};
        }
    }
    return {QString(), nullptr};
}

QCoro::Task<> InMemoryStore::init() {
    co_return;
}

// The maps are emptied before the first signal, so a listener to one signal cannot still read old
// rows of another kind.
QCoro::Task<> InMemoryStore::clearAll() {
    m_chats.clear();
    m_messages.clear();
    m_outbox.clear();
    m_media.clear();
    m_drafts.clear();
    m_cursors.clear();
    emit chatsChanged(ChangedChats{{}, true});
    emit draftsChanged();
    emit allMessagesChanged();
    co_return;
}

QCoro::Task<QList<Chat>> InMemoryStore::getChats() {
    co_return sortedChats();
}

QCoro::Task<std::optional<Chat>> InMemoryStore::getChat(QString chatId) {
    const Chat* chat = m_chats.find(chatId);
    co_return chat ? std::optional<Chat>(*chat) : std::nullopt;
}

QCoro::Task<> InMemoryStore::upsertChat(Chat chat) {
    // Copied first, because the chat is moved away on the next line and the signal still needs its
    // id.
    const QString id = chat.id;
    m_chats.insert(id, std::move(chat));
    emit chatsChanged(chatsNamed({id}));
    co_return;
}

QCoro::Task<> InMemoryStore::upsertChats(QList<Chat> chats) {
    QSet<QString> ids;
    for (Chat& chat : chats) {
        const QString id = chat.id;
        ids.insert(id);
        m_chats.insert(id, std::move(chat));
    }
    emit chatsChanged(chatsNamed(std::move(ids)));
    co_return;
}

QCoro::Task<QList<Chat>> InMemoryStore::mergeChats(QList<Chat> chats, FetchedChatMerge merge) {
    QList<Chat> written;
    written.reserve(chats.size());
    QSet<QString> ids;
    for (const Chat& chat : chats) {
        // Looked up inside the loop, so a chat listed twice is merged the second time with the
        // result of the first.
        const Chat* stored = m_chats.find(chat.id);
        Chat merged = merge(chat, stored ? std::optional<Chat>(*stored) : std::nullopt);
        ids.insert(merged.id);
        m_chats.insert(merged.id, merged);
        written.append(std::move(merged));
    }
    if (!chats.isEmpty()) emit chatsChanged(chatsNamed(std::move(ids)));
    co_return written;
}

// Nothing comes back for an unknown chat. Without changes the stored chat is returned as it is and
// no signal goes out.
std::optional<Chat> InMemoryStore::changeChat(const QString& chatId,
                                              const std::optional<Chat::Changes>& changes) {
    Chat* chat = m_chats.find(chatId);
    if (!chat) return std::nullopt;
    if (changes) {
        *chat = chat->copyWith(*changes);
        emit chatsChanged(chatsNamed({chatId}));
    }
    return *chat;
}

QCoro::Task<std::optional<Chat>> InMemoryStore::updateChat(QString chatId, ChatChange change) {
    const Chat* chat = m_chats.find(chatId);
    co_return changeChat(chatId, chat ? change(*chat) : std::nullopt);
}

QCoro::Task<> InMemoryStore::applyReadPosition(QString chatId, qint64 seq, QString myUserId) {
    const Chat* chat = m_chats.find(chatId);
    if (!chat) co_return;
    // The position moves forward only: with lastReadSeq 20, a late seq 15 keeps 20. The unread
    // count is still worked out again from there, so a stale count is put right even when the
    // position stays.
    const qint64 position = std::max(chat->lastReadSeq, seq);
    const qint64 unread = unreadIn(chatId, position, myUserId);
    if (position == chat->lastReadSeq && unread == chat->unreadCount) co_return;
    changeChat(chatId, Chat::Changes{.lastReadSeq = position, .unreadCount = unread});
}

// Takes along what is kept for the chat: messages, cursor, outbox items and draft. Without the
// outbox step pendingOutbox() would go on listing messages of a chat that is gone. Media paths
// have keys of their own and stay.
QCoro::Task<> InMemoryStore::deleteChat(QString chatId) {
    m_chats.remove(chatId);
    m_messages.remove(chatId);
    m_cursors.remove(chatId);
    m_outbox.removeIf([&](const auto& entry) { return entry.second.chatId == chatId; });
    const bool draftRemoved = m_drafts.remove(chatId);
    emit messagesChanged(chatId, kAllMessages);
    if (draftRemoved) emit draftsChanged();
    emit chatsChanged(chatsNamed({chatId}));
    co_return;
}

QCoro::Task<QList<Message>> InMemoryStore::getMessages(QString chatId) {
    co_return sortedMessages(chatId);
}

QCoro::Task<QList<Message>> InMemoryStore::getMessageWindow(QString chatId, int limit) {
    QList<Message> messages = sortedMessages(chatId);
    // Keeps the end of the list, pending messages included: of 50 messages a limit of 20 skips the
    // first 30. A negative limit means no limit, zero gives an empty list.
    if (limit >= 0 && limit < messages.size()) messages = messages.mid(messages.size() - limit);
    co_return messages;
}

QCoro::Task<> InMemoryStore::upsertMessage(Message message) {
    const QString chatId = message.chatId;
    ChangedMessages changed;
    storeMessage(std::move(message), changed);
    emit messagesChanged(chatId, changed);
    co_return;
}

QCoro::Task<> InMemoryStore::upsertMessages(QList<Message> messages) {
    TouchedMessages touched;
    for (Message& message : messages) {
        // The chat id is used before the message is moved from. Collecting the seqs per chat gives
        // one signal per chat for the whole list.
        ChangedMessages& changed = touched.of(message.chatId);
        storeMessage(std::move(message), changed);
    }
    for (const QString& chatId : touched.chats)
        emit messagesChanged(chatId, touched.changes[chatId]);
    co_return;
}

// Counts messages of others after the given seq, without deleted and hidden ones. The lower bound
// of 0 keeps pending messages out even for a negative afterSeq: with -5, counting still begins at
// seq 1.
qint64 InMemoryStore::unreadIn(const QString& chatId, qint64 afterSeq,
                               const QString& myUserId) const {
    qint64 count = 0;
    if (const MessageMap* map = m_messages.find(chatId)) {
        for (const auto& [key, m] : *map) {
            if (m.seq > std::max<qint64>(afterSeq, 0) && m.senderId != myUserId && !m.deletedAt &&
                !m.hiddenLocally)
                ++count;
        }
    }
    return count;
}

// Answers with one entry per message, in the order given. A message of an unknown chat is stored
// all the same, and its entry then carries no chat.
QCoro::Task<QList<IncomingStored>> InMemoryStore::storeIncomingMessages(QList<Message> messages,
                                                                        IncomingChatChange change) {
    QList<IncomingStored> out;
    TouchedMessages touched;
    QSet<QString> changedChats;
    for (const Message& message : messages) {
        const QString& chatId = message.chatId;
        ChangedMessages& changed = touched.of(chatId);
        const MessageMap* map = m_messages.find(chatId);
        IncomingStored stored;
        // Must be read before storeMessage() fills this key. A pending copy has another key, so
        // the first confirmed arrival of one's own message counts as not yet stored.
        stored.wasStored = map && map->find(confirmedKey(message.seq));
        storeMessage(message, changed);
        if (Chat* chat = m_chats.find(chatId)) {
            // The change function sees the chat as the earlier messages of the list left it, so
            // several messages of one chat build on each other.
            if (const auto changes = change(*chat, message, stored.wasStored)) {
                *chat = chat->copyWith(*changes);
                changedChats.insert(chatId);
            }
            stored.chat = *chat;
        }
        out.append(std::move(stored));
    }
    for (const QString& chatId : touched.chats)
        emit messagesChanged(chatId, touched.changes[chatId]);
    if (!changedChats.isEmpty()) emit chatsChanged(chatsNamed(std::move(changedChats)));
    co_return out;
}

// Finds messages by confirmedKey(). An empty answer means there is no such message; when the
// change function returns nothing, the stored message comes back and no signal is emitted.
QCoro::Task<std::optional<Message>> InMemoryStore::updateMessage(QString chatId, qint64 seq,
                                                                 MessageChange change) {
    const MessageMap* map = m_messages.find(chatId);
    const Message* stored = map ? map->find(confirmedKey(seq)) : nullptr;
    if (!stored) co_return std::nullopt;
    const std::optional<Message::Changes> changes = change(*stored);
    if (!changes) co_return *stored;
    Message updated = stored->copyWith(*changes);
    ChangedMessages changed;
    // Going through storeMessage() keeps the hidden flag, so a change at the same seq cannot make
    // a hidden message visible again.
    storeMessage(updated, changed);
    emit messagesChanged(chatId, changed);
    co_return updated;
}

QCoro::Task<qint64> InMemoryStore::countUnread(QString chatId, qint64 afterSeq, QString myUserId) {
    co_return unreadIn(chatId, afterSeq, myUserId);
}

// Zero when the chat has no visible confirmed message, since negative seqs of pending ones cannot
// rise above the starting value.
QCoro::Task<qint64> InMemoryStore::newestVisibleSeq(QString chatId) {
    qint64 top = 0;
    if (const MessageMap* map = m_messages.find(chatId)) {
        for (const auto& [key, m] : *map) {
            if (!m.hiddenLocally) top = std::max(top, m.seq);
        }
    }
    co_return top;
}

QCoro::Task<std::optional<Message>> InMemoryStore::findBySeq(QString chatId, qint64 seq) {
    const MessageMap* map = m_messages.find(chatId);
    const Message* message = map ? map->find(confirmedKey(seq)) : nullptr;
    co_return message ? std::optional<Message>(*message) : std::nullopt;
}

QCoro::Task<std::optional<Message>> InMemoryStore::findByClientMsgId(QString clientMsgId) {
    const Message* message = firstWithClientMsgId(clientMsgId).second;
    co_return message ? std::optional<Message>(*message) : std::nullopt;
}

QCoro::Task<std::optional<Message>> InMemoryStore::findByPollId(QString pollId) {
    for (const auto& [chatId, map] : m_messages) {
        for (const auto& entry : map) {
            if (entry.second.poll && entry.second.poll->pollId == pollId) co_return entry.second;
        }
    }
    co_return std::nullopt;
}

// The message is flagged and not removed: storeMessage() must recognise it when it arrives again,
// and localLastSeq() still has to count it.
QCoro::Task<> InMemoryStore::hideMessageLocally(QString chatId, qint64 seq) {
    MessageMap* map = m_messages.find(chatId);
    Message* message = map ? map->find(confirmedKey(seq)) : nullptr;
    if (!message) co_return;
    *message = message->copyWith({.hiddenLocally = true});
    emit messagesChanged(chatId, messagesNamed({seq}));
}

QCoro::Task<> InMemoryStore::applyReadCounts(QString chatId, ReadCounts counts) {
    MessageMap* map = m_messages.find(chatId);
    if (counts.isEmpty() || !map) co_return;
    ChangedMessages changed;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        Message* message = map->find(confirmedKey(count.key()));
        // Messages not held here and counts that are already right are passed over, so a repeated
        // report emits no signal.
        if (!message || message->readCount == count.value()) continue;
        *message = message->copyWith({.readCount = count.value()});
        changed.seqs.insert(count.key());
    }
    if (!changed.seqs.isEmpty()) emit messagesChanged(chatId, changed);
}

// Looks under the pending key alone, so a message that has been confirmed in the meantime is left
// in place.
QCoro::Task<> InMemoryStore::removePendingMessage(QString clientMsgId) {
    const QString key = pendingKey(clientMsgId);
    for (auto& [chatId, map] : m_messages) {
        const Message* copy = map.find(key);
        if (!copy) continue;
        const qint64 seq = copy->seq;
        const_cast<MessageMap&>(map).remove(key);
        emit messagesChanged(chatId, messagesNamed({seq}));
        co_return;
    }
}

// Turns a pending message into a confirmed one and moves it to its new key: "c:a" with seq -1,
// acknowledged as 12, ends under "s:12", and the signal names both -1 and 12. A repeated
// acknowledgement finds the message under "s:12", with the same client id as the holder, and
// writes it there again.
QCoro::Task<> InMemoryStore::ackMessage(QString clientMsgId, qint64 seq, QString serverId,
                                        DateTime createdAt) {
    const auto [key, found] = firstWithClientMsgId(clientMsgId);
    if (!found) co_return;
    // A seq another message of the chat holds is no confirmation of this one.
    if (const Message* holder = m_messages.find(found->chatId)->find(confirmedKey(seq));
        holder && holder->clientMsgId != clientMsgId) {
        co_return;
    }
    const Message confirmed = found->copyWith(
        {.seq = seq, .createdAt = createdAt, .status = MessageStatus::sent, .serverId = serverId});
    // The old seq and the confirmed copy are both taken before the removal, because found points
    // into the map.
    const qint64 pendingSeq = found->seq;
    MessageMap& map = *m_messages.find(confirmed.chatId);
    map.remove(key);
    map.insert(confirmedKey(seq), confirmed);
    emit messagesChanged(confirmed.chatId, messagesNamed({pendingSeq, seq}));
}

// Counts hidden messages too, unlike newestVisibleSeq(): with seq 5 visible and seq 8 hidden this
// gives 8, the other 5. An unknown chat gives 0.
QCoro::Task<qint64> InMemoryStore::localLastSeq(QString chatId) {
    qint64 last = 0;
    if (const MessageMap* map = m_messages.find(chatId)) {
        for (const auto& entry : *map) last = std::max(last, entry.second.seq);
    }
    co_return last;
}

QCoro::Task<qint64> InMemoryStore::localFirstSeq(QString chatId) {
    qint64 first = 0;
    if (const MessageMap* map = m_messages.find(chatId)) {
        for (const auto& entry : *map) {
            const qint64 seq = entry.second.seq;
            // Zero stands for nothing found yet, which works because pending seqs are left out:
            // -1, 9, 4 gives 4.
            if (seq > 0 && (first == 0 || seq < first)) first = seq;
        }
    }
    co_return first;
}

QCoro::Task<> InMemoryStore::clearConfirmedMessages(QString chatId) {
    MessageMap* map = m_messages.find(chatId);
    if (!map) co_return;
    // Pending messages stay, as outbox items may still refer to them by client id.
    map->removeIf([](const auto& entry) { return entry.second.seq > 0; });
    emit messagesChanged(chatId, kAllMessages);
}

QCoro::Task<qint64> InMemoryStore::getUpdateCursor(QString chatId) {
    const qint64* cursor = m_cursors.find(chatId);
    co_return cursor ? *cursor : 0;
}

QCoro::Task<> InMemoryStore::setUpdateCursor(QString chatId, qint64 ms) {
    m_cursors.insert(chatId, ms);
    co_return;
}

// The two awaited reads finish without suspending, so the positions belong to one state of the
// store. Chats with neither a message nor a cursor are left out, and a caller has to take a
// missing chat as the default position.
QCoro::Task<QHash<QString, SyncPosition>> InMemoryStore::syncPositions(QList<QString> chatIds) {
    QHash<QString, SyncPosition> positions;
    for (const QString& chatId : chatIds) {
        SyncPosition position;
        position.lastSeq = co_await localLastSeq(chatId);
        position.updateCursor = co_await getUpdateCursor(chatId);
        if (position != SyncPosition{}) positions.insert(chatId, position);
    }
    co_return positions;
}

QCoro::Task<> InMemoryStore::enqueueOutbox(OutboxItem item) {
    const QString id = item.clientMsgId;
    m_outbox.insert(id, std::move(item));
    co_return;
}

// Stores each message together with its outbox item and signals after the whole list, so a
// listener does not meet a queued message whose item is still missing. The QMap sends the signals
// in order of chat id.
QCoro::Task<> InMemoryStore::queueMessages(QList<QueuedMessage> messages) {
    QMap<QString, ChangedMessages> changed;  // by chat
    for (QueuedMessage& queued : messages) {
        const QString chatId = queued.message.chatId;
        storeMessage(std::move(queued.message), changed[chatId]);
        const QString id = queued.item.clientMsgId;
        m_outbox.insert(id, std::move(queued.item));
    }
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        emit messagesChanged(it.key(), it.value());
    co_return;
}

// Marks as failed the pending messages that no outbox item stands for any more. An item of
// whatever status protects its message, as does a creation time at or after the given moment; a
// message without a client id cannot have an item and counts as orphaned. Returns how many were
// marked.
QCoro::Task<int> InMemoryStore::failOrphanedPendingMessages(DateTime before) {
    int failed = 0;
    TouchedMessages touched;
    for (const auto& [chatId, map] : m_messages) {
        // Keys are gathered first and the messages changed after the walk. The status is not part
        // of the key, so they can be changed in place.
        QList<QString> orphans;
        for (const auto& [key, message] : map) {
            if (message.seq < 0 && message.status == MessageStatus::pending &&
                message.createdAt < before &&
                !(message.clientMsgId && m_outbox.contains(*message.clientMsgId))) {
                orphans.append(key);
            }
        }
        if (orphans.isEmpty()) continue;
        MessageMap& writable = *m_messages.find(chatId);
        ChangedMessages& changed = touched.of(chatId);
        for (const QString& key : orphans) {
            Message* orphan = writable.find(key);
            orphan->status = MessageStatus::failed;
            changed.seqs.insert(orphan->seq);
        }
        failed += int(orphans.size());
    }
    for (const QString& chatId : touched.chats)
        emit messagesChanged(chatId, touched.changes[chatId]);
    co_return failed;
}

QCoro::Task<QList<OutboxItem>> InMemoryStore::pendingOutbox() {
    QList<OutboxItem> items;
    for (const auto& entry : m_outbox) {
        if (entry.second.status == QLatin1String("pending")) items.append(entry.second);
    }
    // Oldest first, so messages can be sent in the order they were written.
    std::stable_sort(items.begin(), items.end(), [](const OutboxItem& a, const OutboxItem& b) {
        return a.createdAt < b.createdAt;
    });
    co_return items;
}

QCoro::Task<> InMemoryStore::setOutboxStatus(QString clientMsgId, QString status) {
    // An unknown client id is ignored: the item may have been removed while its status was on the
    // way.
    if (OutboxItem* item = m_outbox.find(clientMsgId)) *item = item->copyWith(std::nullopt, status);
    co_return;
}

QCoro::Task<> InMemoryStore::setOutboxAttachment(QString clientMsgId, QString attachmentId) {
    if (OutboxItem* item = m_outbox.find(clientMsgId)) *item = item->copyWith(attachmentId);
    co_return;
}

QCoro::Task<> InMemoryStore::removeOutbox(QString clientMsgId) {
    m_outbox.remove(clientMsgId);
    co_return;
}

QCoro::Task<std::optional<QString>> InMemoryStore::getDraft(QString chatId) {
    const QString* draft = m_drafts.find(chatId);
    co_return draft ? std::optional<QString>(*draft) : std::nullopt;
}

QCoro::Task<DraftMap> InMemoryStore::getDrafts() {
    DraftMap drafts;
    for (const auto& entry : m_drafts) drafts.insert(entry.first, entry.second);
    co_return drafts;
}

// A blank text removes the draft, so getDraft() then answers with nothing and not with an empty
// string. Other text is kept untrimmed, and the signal goes out even when nothing changed.
QCoro::Task<> InMemoryStore::setDraft(QString chatId, QString text) {
    if (isBlank(text)) {
        m_drafts.remove(chatId);
    } else {
        m_drafts.insert(chatId, text);
    }
    emit draftsChanged();
    co_return;
}

// Follows the order of the given ids, skips unknown ones and repeats a chat whose id is given
// twice.
QCoro::Task<QList<Chat>> InMemoryStore::getChatsById(QList<QString> ids) {
    QList<Chat> chats;
    for (const QString& id : ids) {
        if (const Chat* chat = m_chats.find(id)) chats.append(*chat);
    }
    co_return chats;
}

QCoro::Task<QList<Message>> InMemoryStore::getMessagesBySeq(QString chatId, QList<qint64> seqs) {
    QList<Message> messages;
    const MessageMap* map = m_messages.find(chatId);
    if (!map) co_return messages;
    // The set drops repeated seqs and with them the order asked for, so callers must not expect
    // the messages in the order of seqs.
    const QSet<qint64> wanted(seqs.begin(), seqs.end());
    // Pending messages are kept under their client id: those few are looked for one by one.
    bool anyPending = false;
    for (const qint64 seq : wanted) {
        if (seq < 0) {
            anyPending = true;
            continue;
        }
        const Message* message = map->find(confirmedKey(seq));
        if (message && !message->hiddenLocally) messages.append(*message);
    }
    if (anyPending) {
        for (const auto& [key, message] : *map) {
            if (message.seq < 0 && wanted.contains(message.seq) && !message.hiddenLocally) {
                messages.append(message);
            }
        }
    }
    co_return messages;
}

QCoro::Task<QList<Message>> InMemoryStore::getMessagesBefore(QString chatId, qint64 beforeSeq,
                                                             int limit) {
    QList<Message> older;
    for (const Message& message : sortedMessages(chatId)) {
        if (message.seq > 0 && message.seq < beforeSeq) older.append(message);
    }
    // The list is in ascending order, so its end lies nearest to beforeSeq: of seqs 1 to 10,
    // before 8 with limit 3 gives 5, 6, 7.
    if (limit >= 0 && limit < older.size()) older = older.mid(older.size() - limit);
    co_return older;
}

QCoro::Task<QList<Message>> InMemoryStore::getMessagesAfter(QString chatId, qint64 afterSeq,
                                                            int limit) {
    QList<Message> newer;
    for (const Message& message : sortedMessages(chatId)) {
        if (message.seq > 0 && message.seq > afterSeq) newer.append(message);
    }
    // Here the start of the list is the near end: of seqs 1 to 10, after 3 with limit 2 gives 4,
    // 5.
    if (limit >= 0 && limit < newer.size()) newer.resize(limit);
    co_return newer;
}

QCoro::Task<std::optional<MediaLocalPaths>> InMemoryStore::getMediaLocal(QString key) {
    const MediaLocalPaths* paths = m_media.find(key);
    // An unknown key gives no value, which a caller can tell from an entry with empty paths.
    co_return paths ? std::optional<MediaLocalPaths>(*paths) : std::nullopt;
}

QCoro::Task<> InMemoryStore::putMediaLocal(QString key, MediaLocalPaths paths) {
    m_media.insert(key, std::move(paths));
    emit mediaLocalChanged(key);
    co_return;
}

}  // namespace veltro
