#include "features/chats/data/local/in_memory_store.h"

#include <algorithm>

namespace veltro {

namespace {

// Blank after trimming white space at both ends (Unicode white space and the byte-order mark).
bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); });
}

QString confirmedKey(qint64 seq) { return QStringLiteral("s:") + QString::number(seq); }
QString pendingKey(const QString& clientMsgId) { return QStringLiteral("c:") + clientMsgId; }

}  // namespace

InMemoryStore::InMemoryStore(QObject* parent) : LocalStore(parent) {}

QString InMemoryStore::messageKey(const Message& message) {
    if (message.seq < 0 && message.clientMsgId) return pendingKey(*message.clientMsgId);
    return confirmedKey(message.seq);
}

QList<Chat> InMemoryStore::sortedChats() const {
    QList<Chat> chats;
    chats.reserve(m_chats.size());
    for (const auto& entry : m_chats) chats.append(entry.second);
    std::stable_sort(chats.begin(), chats.end(), [](const Chat& a, const Chat& b) {
        if (a.lastMessage && b.lastMessage) return a.lastMessage->createdAt > b.lastMessage->createdAt;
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
    std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        const bool aPending = a.seq < 0;
        const bool bPending = b.seq < 0;
        if (aPending && bPending) return a.createdAt < b.createdAt;
        if (aPending != bPending) return bPending;
        return a.seq < b.seq;
    });
    return messages;
}

void InMemoryStore::storeMessage(Message message) {
    MessageMap& map = m_messages[message.chatId];
    if (message.seq > 0 && message.clientMsgId) map.remove(pendingKey(*message.clientMsgId));
    const QString key = messageKey(message);
    if (const Message* stored = map.find(key); stored && stored->hiddenLocally) {
        message.hiddenLocally = true;
    }
    map.insert(key, std::move(message));
}

std::pair<QString, const Message*> InMemoryStore::firstWithClientMsgId(
    const QString& clientMsgId) const {
    for (const auto& [chatId, map] : m_messages) {
        for (const auto& entry : map) {
            if (entry.second.clientMsgId == clientMsgId) return {entry.first, &entry.second};
        }
    }
    return {QString(), nullptr};
}

QCoro::Task<> InMemoryStore::init() { co_return; }

QCoro::Task<> InMemoryStore::clearAll() {
    m_chats.clear();
    m_messages.clear();
    m_outbox.clear();
    m_media.clear();
    m_drafts.clear();
    m_cursors.clear();
    emit chatsChanged();
    emit draftsChanged();
    emit allMessagesChanged();
    co_return;
}

QCoro::Task<QList<Chat>> InMemoryStore::getChats() { co_return sortedChats(); }

QCoro::Task<std::optional<Chat>> InMemoryStore::getChat(QString chatId) {
    const Chat* chat = m_chats.find(chatId);
    co_return chat ? std::optional<Chat>(*chat) : std::nullopt;
}

QCoro::Task<> InMemoryStore::upsertChat(Chat chat) {
    const QString id = chat.id;
    m_chats.insert(id, std::move(chat));
    emit chatsChanged();
    co_return;
}

QCoro::Task<> InMemoryStore::upsertChats(QList<Chat> chats) {
    for (Chat& chat : chats) {
        const QString id = chat.id;
        m_chats.insert(id, std::move(chat));
    }
    emit chatsChanged();
    co_return;
}

QCoro::Task<QList<Chat>> InMemoryStore::mergeChats(QList<Chat> chats, FetchedChatMerge merge) {
    QList<Chat> written;
    written.reserve(chats.size());
    for (const Chat& chat : chats) {
        const Chat* stored = m_chats.find(chat.id);
        Chat merged = merge(chat, stored ? std::optional<Chat>(*stored) : std::nullopt);
        m_chats.insert(merged.id, merged);
        written.append(std::move(merged));
    }
    if (!chats.isEmpty()) emit chatsChanged();
    co_return written;
}

std::optional<Chat> InMemoryStore::changeChat(const QString& chatId,
                                              const std::optional<Chat::Changes>& changes) {
    Chat* chat = m_chats.find(chatId);
    if (!chat) return std::nullopt;
    if (changes) {
        *chat = chat->copyWith(*changes);
        emit chatsChanged();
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
    const qint64 position = std::max(chat->lastReadSeq, seq);
    const qint64 unread = unreadIn(chatId, position, myUserId);
    if (position == chat->lastReadSeq && unread == chat->unreadCount) co_return;
    changeChat(chatId, Chat::Changes{.lastReadSeq = position, .unreadCount = unread});
}

QCoro::Task<> InMemoryStore::deleteChat(QString chatId) {
    m_chats.remove(chatId);
    m_messages.remove(chatId);
    m_cursors.remove(chatId);
    m_outbox.removeIf([&](const auto& entry) { return entry.second.chatId == chatId; });
    const bool draftRemoved = m_drafts.remove(chatId);
    emit messagesChanged(chatId);
    if (draftRemoved) emit draftsChanged();
    emit chatsChanged();
    co_return;
}

QCoro::Task<QList<Message>> InMemoryStore::getMessages(QString chatId) {
    co_return sortedMessages(chatId);
}

QCoro::Task<QList<Message>> InMemoryStore::getMessageWindow(QString chatId, int limit) {
    QList<Message> messages = sortedMessages(chatId);
    if (limit >= 0 && limit < messages.size()) messages = messages.mid(messages.size() - limit);
    co_return messages;
}

QCoro::Task<> InMemoryStore::upsertMessage(Message message) {
    const QString chatId = message.chatId;
    storeMessage(std::move(message));
    emit messagesChanged(chatId);
    co_return;
}

QCoro::Task<> InMemoryStore::upsertMessages(QList<Message> messages) {
    QList<QString> changedChats;
    for (Message& message : messages) {
        if (!changedChats.contains(message.chatId)) changedChats.append(message.chatId);
        storeMessage(std::move(message));
    }
    for (const QString& chatId : changedChats) emit messagesChanged(chatId);
    co_return;
}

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

QCoro::Task<QList<IncomingStored>> InMemoryStore::storeIncomingMessages(
    QList<Message> messages, IncomingChatChange change) {
    QList<IncomingStored> out;
    QList<QString> changedChats;
    bool anyChat = false;
    for (const Message& message : messages) {
        const QString& chatId = message.chatId;
        if (!changedChats.contains(chatId)) changedChats.append(chatId);
        const MessageMap* map = m_messages.find(chatId);
        IncomingStored stored;
        stored.wasStored = map && map->find(confirmedKey(message.seq));
        storeMessage(message);
        if (Chat* chat = m_chats.find(chatId)) {
            if (const auto changes = change(*chat, message, stored.wasStored)) {
                *chat = chat->copyWith(*changes);
                anyChat = true;
            }
            stored.chat = *chat;
        }
        out.append(std::move(stored));
    }
    for (const QString& chatId : changedChats) emit messagesChanged(chatId);
    if (anyChat) emit chatsChanged();
    co_return out;
}

QCoro::Task<std::optional<Message>> InMemoryStore::updateMessage(QString chatId, qint64 seq,
                                                                 MessageChange change) {
    const MessageMap* map = m_messages.find(chatId);
    const Message* stored = map ? map->find(confirmedKey(seq)) : nullptr;
    if (!stored) co_return std::nullopt;
    const std::optional<Message::Changes> changes = change(*stored);
    if (!changes) co_return *stored;
    Message updated = stored->copyWith(*changes);
    storeMessage(updated);
    emit messagesChanged(chatId);
    co_return updated;
}

QCoro::Task<qint64> InMemoryStore::countUnread(QString chatId, qint64 afterSeq,
                                               QString myUserId) {
    co_return unreadIn(chatId, afterSeq, myUserId);
}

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

QCoro::Task<> InMemoryStore::hideMessageLocally(QString chatId, qint64 seq) {
    MessageMap* map = m_messages.find(chatId);
    Message* message = map ? map->find(confirmedKey(seq)) : nullptr;
    if (!message) co_return;
    *message = message->copyWith({.hiddenLocally = true});
    emit messagesChanged(chatId);
}

QCoro::Task<> InMemoryStore::applyReadCounts(QString chatId, ReadCounts counts) {
    MessageMap* map = m_messages.find(chatId);
    if (counts.isEmpty() || !map) co_return;
    bool changed = false;
    QList<QString> keys;
    for (const auto& entry : *map) keys.append(entry.first);
    for (const QString& key : keys) {
        Message* message = map->find(key);
        const auto count = counts.constFind(message->seq);
        if (count == counts.constEnd() || *count == message->readCount) continue;
        *message = message->copyWith({.readCount = *count});
        changed = true;
    }
    if (changed) emit messagesChanged(chatId);
}

QCoro::Task<> InMemoryStore::removePendingMessage(QString clientMsgId) {
    const QString key = pendingKey(clientMsgId);
    for (auto& [chatId, map] : m_messages) {
        if (const_cast<MessageMap&>(map).remove(key)) {
            emit messagesChanged(chatId);
            co_return;
        }
    }
}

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
    MessageMap& map = *m_messages.find(confirmed.chatId);
    map.remove(key);
    map.insert(confirmedKey(seq), confirmed);
    emit messagesChanged(confirmed.chatId);
}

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
            if (seq > 0 && (first == 0 || seq < first)) first = seq;
        }
    }
    co_return first;
}

QCoro::Task<> InMemoryStore::clearConfirmedMessages(QString chatId) {
    MessageMap* map = m_messages.find(chatId);
    if (!map) co_return;
    map->removeIf([](const auto& entry) { return entry.second.seq > 0; });
    emit messagesChanged(chatId);
}

QCoro::Task<qint64> InMemoryStore::getUpdateCursor(QString chatId) {
    const qint64* cursor = m_cursors.find(chatId);
    co_return cursor ? *cursor : 0;
}

QCoro::Task<> InMemoryStore::setUpdateCursor(QString chatId, qint64 ms) {
    m_cursors.insert(chatId, ms);
    co_return;
}

QCoro::Task<> InMemoryStore::enqueueOutbox(OutboxItem item) {
    const QString id = item.clientMsgId;
    m_outbox.insert(id, std::move(item));
    co_return;
}

QCoro::Task<> InMemoryStore::queueMessage(Message message, OutboxItem item) {
    const QString chatId = message.chatId;
    storeMessage(std::move(message));
    const QString id = item.clientMsgId;
    m_outbox.insert(id, std::move(item));
    emit messagesChanged(chatId);
    co_return;
}

QCoro::Task<int> InMemoryStore::failOrphanedPendingMessages(DateTime before) {
    int failed = 0;
    QStringList chats;
    for (const auto& [chatId, map] : m_messages) {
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
        for (const QString& key : orphans) writable.find(key)->status = MessageStatus::failed;
        failed += int(orphans.size());
        chats.append(chatId);
    }
    for (const QString& chatId : chats) emit messagesChanged(chatId);
    co_return failed;
}

QCoro::Task<QList<OutboxItem>> InMemoryStore::pendingOutbox() {
    QList<OutboxItem> items;
    for (const auto& entry : m_outbox) {
        if (entry.second.status == QLatin1String("pending")) items.append(entry.second);
    }
    std::stable_sort(items.begin(), items.end(), [](const OutboxItem& a, const OutboxItem& b) {
        return a.createdAt < b.createdAt;
    });
    co_return items;
}

QCoro::Task<> InMemoryStore::setOutboxStatus(QString clientMsgId, QString status) {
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

QCoro::Task<> InMemoryStore::setDraft(QString chatId, QString text) {
    if (isBlank(text)) {
        m_drafts.remove(chatId);
    } else {
        m_drafts.insert(chatId, text);
    }
    emit draftsChanged();
    co_return;
}

QCoro::Task<std::optional<MediaLocalPaths>> InMemoryStore::getMediaLocal(QString key) {
    const MediaLocalPaths* paths = m_media.find(key);
    co_return paths ? std::optional<MediaLocalPaths>(*paths) : std::nullopt;
}

QCoro::Task<> InMemoryStore::putMediaLocal(QString key, MediaLocalPaths paths) {
    m_media.insert(key, std::move(paths));
    co_return;
}

}  // namespace veltro
