/*
 * Turns chat, message and outbox models into partial rows for writing, and complete rows back into
 * models. Nested values travel as JSON text and times as milliseconds, so each direction must
 * agree on keys and shapes with its counterpart. Reading is strict: malformed JSON in the chat
 * columns or an out-of-range time throws JsonReadError. Single chats go through toChat, while a
 * ChatDecoder kept across many rows follows the same column mapping but reuses decoded members and
 * repeated strings.
 */
#include "features/chats/data/local/sqlite_mapping.h"

#include "core/data/json_read.h"

namespace veltro::sqlite_mapping {

namespace {

// Passes the optional on unchanged. Assigned to a partial-row member, an empty optional becomes a
// present NULL, which is written and clears the column, whereas an absent member would be left out
// of the column map.
template <typename T>
std::optional<T> opt(const std::optional<T>& v) {
    return v;
}

// Parses a stored column and insists on its outer shape, so callers can iterate without checking
// again. With wantArray false, the text "[]" parses but still throws, as "stored roles_json is not
// a JSON object" when that column is named. The result is moved out of the optional to spare a
// deep copy.
Json decodeShaped(const QString& text, bool wantArray, const char* column) {
    std::optional<Json> json = decodeJson(text.toUtf8());
    if (!json || (wantArray ? !json->is_array() : !json->is_object())) {
        throw JsonReadError(std::string("stored ") + column + " is not a JSON " +
                            (wantArray ? "array" : "object"));
    }
    return std::move(*json);
}

std::optional<qint64> millisOf(const std::optional<DateTime>& time) {
    if (!time) return std::nullopt;
    return time->millis();
}

// NULL stays an empty time, but a value that is present goes through timeFromMillis and so can
// still throw.
std::optional<DateTime> timeOf(const std::optional<qint64>& ms) {
    if (!ms) return std::nullopt;
    return timeFromMillis(*ms);
}

}  // namespace

DateTime timeFromMillis(qint64 ms) {
    const std::optional<DateTime> time = DateTime::fromMillis(static_cast<qint64>(ms));
    if (!time) throw JsonReadError("stored time out of range: " + std::to_string(ms));
    return *time;
}

// Builds the object that toChatWith later hands to LastMessagePreview::fromServer, so a key
// renamed here must still be one that it reads. The text is stored under both content keys,
// whatever the kind of message.
QString previewJson(const LastMessagePreview& preview) {
    Json json = Json::object();
    json["seq"] = preview.seq;
    json["senderId"] = preview.senderId.toStdString();
    json["kind"] = message_kind::wire(preview.kind).toStdString();
    Json content = Json::object();
    content["text"] = preview.text.toStdString();
    content["question"] = preview.text.toStdString();
    json["content"] = std::move(content);
    json["createdAt"] = preview.createdAt.toIsoUtc().toStdString();
    return QString::fromUtf8(encodeJson(json));
}

ChatsCompanion chatCompanion(const Chat& chat) {
    Json members = Json::array();
    for (const User& user : chat.members) members.push_back(user.toJson());
    Json roles = Json::object();
    for (auto it = chat.roles.cbegin(); it != chat.roles.cend(); ++it) {
        roles[it.key().toStdString()] = it.value().toStdString();
    }
    ChatsCompanion c;
    c.id = chat.id;
    c.type = chat.type;
    c.title = chat.title;
    c.membersJson = QString::fromUtf8(encodeJson(members));
    c.rolesJson = QString::fromUtf8(encodeJson(roles));
    c.lastSeq = chat.lastSeq;
    c.lastReadSeq = chat.lastReadSeq;
    c.peerLastReadSeq = chat.peerLastReadSeq;
    c.unreadCount = chat.unreadCount;
    c.lastMessageJson =
        chat.lastMessage ? std::optional<QString>(previewJson(*chat.lastMessage)) : std::nullopt;
    // Copied out of the preview so that SQL can order chats by it without opening the JSON.
    // Reading a chat ignores this column and takes the time from the preview, so the two must be
    // written together.
    c.lastActivityMs = chat.lastMessage
                           ? std::optional<qint64>(chat.lastMessage->createdAt.millis())
                           : std::nullopt;
    c.pinnedSeq = opt(chat.pinnedSeq);
    c.username = chat.username;
    c.subscriberCount = chat.subscriberCount;
    c.myRole = chat.myRole;
    c.createdBy = chat.createdBy;
    c.avatarKey = chat.avatarKey;
    c.pinned = chat.pinned;
    c.muted = chat.muted;
    c.archived = chat.archived;
    return c;
}

// Decodes the whole list anew on each call, with no cache; ChatDecoder::membersOf is the caching
// counterpart and must give equal members for the same text.
QList<User> toMembers(const QString& membersJson) {
    QList<User> members;
    for (const Json& member : decodeShaped(membersJson, true, "members_json")) {
        members.append(User::fromJson(member));
    }
    return members;
}

namespace {

// Every column but the members.
Chat toChatWith(const ChatRow& row, QList<User> members) {
    Chat chat;
    chat.id = row.id;
    chat.type = row.type;
    chat.title = row.title;
    chat.members = std::move(members);
    // Held in a named local because the loop's iterators point into it.
    const Json roles = decodeShaped(row.rolesJson, false, "roles_json");
    for (auto it = roles.begin(); it != roles.end(); ++it) {
        chat.roles.insert(QString::fromStdString(it.key()), json_read::textForm(it.value()));
    }
    chat.lastSeq = row.lastSeq;
    chat.lastReadSeq = row.lastReadSeq;
    chat.peerLastReadSeq = row.peerLastReadSeq;
    chat.unreadCount = row.unreadCount;
    // A NULL column leaves the preview empty, while text that is present but not a JSON object
    // fails the whole row.
    if (row.lastMessageJson) {
        chat.lastMessage = LastMessagePreview::fromServer(
            decodeShaped(*row.lastMessageJson, false, "last_message_json"));
    }
    chat.pinnedSeq = row.pinnedSeq;
    chat.username = row.username;
    chat.subscriberCount = row.subscriberCount;
    chat.myRole = row.myRole;
    chat.createdBy = row.createdBy;
    chat.avatarKey = row.avatarKey;
    chat.pinned = row.pinned;
    chat.muted = row.muted;
    chat.archived = row.archived;
    return chat;
}

}  // namespace

Chat toChat(const ChatRow& row) {
    return toChatWith(row, toMembers(row.membersJson));
}

// Decodes the row as toChat does, with members from the cache, then swaps repeated strings for the
// pooled copies. The saving comes only from using one decoder for all the rows; a fresh one per
// row starts with empty caches.
Chat ChatDecoder::operator()(const ChatRow& row) {
    Chat chat = toChatWith(row, membersOf(row.membersJson));
    // The texts that recur from chat to chat (kinds, roles, the people's ids) are kept once.
    chat.type = shared(chat.type);
    // Map keys cannot be changed in place, so the roles are rebuilt with pooled keys and values.
    QMap<QString, QString> roles;
    for (auto it = chat.roles.cbegin(); it != chat.roles.cend(); ++it)
        roles.insert(shared(it.key()), shared(it.value()));
    chat.roles = std::move(roles);
    if (chat.createdBy) chat.createdBy = shared(*chat.createdBy);
    if (chat.myRole) chat.myRole = shared(*chat.myRole);
    if (chat.lastMessage) chat.lastMessage->senderId = shared(chat.lastMessage->senderId);
    return chat;
}

// Returns the copy kept in the set when an equal text was seen before, so that equal strings share
// one buffer through QString's implicit sharing. The set only grows while the decoder lives, so it
// suits texts that recur, not unique ones such as titles.
QString ChatDecoder::shared(const QString& text) {
    const auto known = m_texts.constFind(text);
    if (known != m_texts.cend()) return *known;
    m_texts.insert(text);
    return text;
}

// Looks up each member by id and reuses the decoded user only if the stored JSON is also equal. If
// one chat holds an older name for the same id, that entry is decoded separately and replaces the
// cached one, so every chat keeps exactly what its own row says.
QList<User> ChatDecoder::membersOf(const QString& membersJson) {
    QList<User> members;
    for (Json& stored : decodeShaped(membersJson, true, "members_json")) {
        // An entry without a string id has no cache key, so it is decoded directly and never
        // remembered.
        const Json* id = stored.is_object() ? json_read::find(stored, "id") : nullptr;
        if (!id || !id->is_string()) {
            members.append(User::fromJson(stored));
            continue;
        }
        const QString key = QString::fromStdString(id->get<std::string>());
        const auto known = m_members.constFind(key);
        if (known != m_members.cend() && known->stored == stored) {
            members.append(known->user);
            continue;
        }
        User user = User::fromJson(stored);
        user.id = shared(user.id);
        members.append(user);
        // Must come last: it moves from both the JSON and the user, after the key was taken and
        // the user was appended to the result. An earlier entry under this id is overwritten.
        m_members.insert(key, Member{std::move(stored), std::move(user)});
    }
    return members;
}

MessagesCompanion messageCompanion(const Message& m) {
    MessagesCompanion c;
    c.chatId = m.chatId;
    c.seq = m.seq;
    c.senderId = m.senderId;
    c.kind = message_kind::wire(m.kind);
    c.content = Message::contentForStore(m);
    c.replyToSeq = opt(m.replyToSeq);
    c.createdAtMs = m.createdAt.millis();
    c.editedAtMs = millisOf(m.editedAt);
    c.deletedAtMs = millisOf(m.deletedAt);
    c.clientMsgId = m.clientMsgId;
    c.serverId = m.serverId;
    c.status = statusText(m.status);
    // Repeats the poll's id outside the content so that it can be searched through an index.
    // toMessage does not read it back; the poll is restored from the content.
    c.pollId = m.poll ? std::optional<QString>(m.poll->pollId) : std::nullopt;
    // An empty list is written as NULL, which also clears reactions stored earlier.
    c.reactionsJson = m.reactions.isEmpty()
                          ? std::nullopt
                          : std::optional<QString>(MessageReaction::encodeList(m.reactions));
    c.readCount = m.readCount;
    return c;
}

Message toMessage(const MessageRow& row) {
    Message m;
    m.chatId = row.chatId;
    m.seq = row.seq;
    m.senderId = row.senderId;
    // The kind has to be parsed first, because it decides how the stored content is read on the
    // next line.
    m.kind = message_kind::parse(row.kind);
    StoredContent content = Message::parseStoredContent(row.content, m.kind);
    m.text = std::move(content.text);
    m.media = std::move(content.media);
    m.poll = std::move(content.poll);
    m.systemEvent = std::move(content.systemEvent);
    m.forwardedFrom = std::move(content.forwardedFrom);
    m.mentions = std::move(content.mentions);
    m.linkPreview = std::move(content.linkPreview);
    m.location = std::move(content.location);
    m.call = std::move(content.call);
    m.replyToSeq = row.replyToSeq;
    m.createdAt = timeFromMillis(row.createdAtMs);
    m.editedAt = timeOf(row.editedAtMs);
    m.deletedAt = timeOf(row.deletedAtMs);
    m.clientMsgId = row.clientMsgId;
    m.serverId = row.serverId;
    // Any text other than "pending" or "failed" reads as sent, so a status added to the model
    // needs its own case here or it comes back as sent.
    m.status = row.status == QLatin1String("pending")  ? MessageStatus::pending
               : row.status == QLatin1String("failed") ? MessageStatus::failed
                                                       : MessageStatus::sent;
    m.reactions = MessageReaction::decodeList(row.reactionsJson);
    m.readCount = row.readCount;
    m.hiddenLocally = row.hiddenLocally;
    return m;
}

OutboxCompanion outboxCompanion(const OutboxItem& item) {
    OutboxCompanion c;
    c.clientMsgId = item.clientMsgId;
    c.chatId = item.chatId;
    c.content = item.content;
    c.replyToSeq = opt(item.replyToSeq);
    c.createdAtMs = item.createdAt.millis();
    c.status = item.status;
    c.kind = item.kind;
    c.localPath = item.localPath;
    c.thumbPath = item.thumbPath;
    c.mime = item.mime;
    c.width = opt(item.width);
    c.height = opt(item.height);
    c.size = opt(item.size);
    c.durationMs = opt(item.durationMs);
    c.thumbSize = opt(item.thumbSize);
    // For media the content is written a second time as the caption; otherwise the caption is
    // NULL. toOutbox restores the item from content alone.
    c.caption = item.isMedia() ? std::optional<QString>(item.content) : std::nullopt;
    c.name = item.name;
    c.attachmentId = item.attachmentId;
    c.forwardedFromJson =
        item.forwardedFrom
            ? std::optional<QString>(QString::fromUtf8(encodeJson(item.forwardedFrom->toContent())))
            : std::nullopt;
    c.mediaGroupId = item.mediaGroupId;
    return c;
}

OutboxItem toOutbox(const OutboxData& row) {
    OutboxItem item;
    item.clientMsgId = row.clientMsgId;
    item.chatId = row.chatId;
    item.content = row.content;
    item.replyToSeq = row.replyToSeq;
    item.createdAt = timeFromMillis(row.createdAtMs);
    item.status = row.status;
    item.kind = row.kind;
    item.localPath = row.localPath;
    item.thumbPath = row.thumbPath;
    item.mime = row.mime;
    item.width = row.width;
    item.height = row.height;
    item.size = row.size;
    item.durationMs = row.durationMs;
    item.thumbSize = row.thumbSize;
    item.name = row.name;
    item.attachmentId = row.attachmentId;
    if (row.forwardedFromJson) {
        const std::optional<Json> decoded = decodeJson(row.forwardedFromJson->toUtf8());
        if (!decoded) throw JsonReadError("stored forwarded_from_json is not JSON");
        // The column holds the bare forward object, while fromContent is given an object with it
        // under "forwardedFrom". A stored {"a":1} is therefore wrapped as
        // {"forwardedFrom":{"a":1}} before it is read.
        Json holder = Json::object();
        holder["forwardedFrom"] = *decoded;
        item.forwardedFrom = ForwardInfo::fromContent(holder);
    }
    item.mediaGroupId = row.mediaGroupId;
    return item;
}

}  // namespace veltro::sqlite_mapping
