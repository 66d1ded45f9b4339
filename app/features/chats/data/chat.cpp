/*
 * Reads chats and their last message from the server's JSON and answers questions about a chat's
 * members, roles and name. Several answers depend on the signed-in user, whose id the caller
 * passes as `me`, since a chat does not store it. A malformed member list, or a last message that
 * cannot be read, throws JsonReadError and no chat results. Later changes go through `copyWith`,
 * which leaves the original as it was.
 */
#include "features/chats/data/chat.h"

#include "features/chats/data/message.h"

namespace veltro {

using namespace json_read;

LastMessagePreview LastMessagePreview::fromServer(const Json& object) {
    LastMessagePreview preview;
    // Comes before the content, because the kind decides which field holds the text.
    preview.kind = message_kind::parse(strictOptionalText(object, "kind"));
    if (const Json* content = find(object, "content")) {
        if (content->is_object()) {
            // A poll shows its question; other kinds show "text" when present and "caption"
            // otherwise, so a photo with only a caption "Beach" previews as "Beach".
            const char* key = preview.kind == MessageKind::poll ? "question"
                              : !isAbsent(*content, "text")     ? "text"
                                                                : "caption";
            preview.text = json_read::text(*content, key, QStringLiteral(""));
        } else if (content->is_string()) {
            preview.text = QString::fromStdString(content->get<std::string>());
        }
    }
    preview.seq = requiredNumber(object, "seq");
    preview.senderId = json_read::text(object, "senderId");
    preview.createdAt = messageTime(object, "createdAt");
    return preview;
}

Chat Chat::fromServer(const Json& object) {
    Chat chat;
    if (const Json* members = find(object, "members")) {
        if (!members->is_array()) throw JsonReadError("members: not a list");
        for (const Json& element : *members) {
            if (!element.is_object()) throw JsonReadError("members: element is not an object");
            User member = User::fromJson(element);
            // The id is used as key before the member is moved into the list below. Members sent
            // without a role get no entry, and `roleOf` answers "member" for them.
            if (const Json* role = find(element, "role")) chat.roles[member.id] = textForm(*role);
            chat.members.append(std::move(member));
        }
    }
    chat.id = json_read::id(object, "id");
    chat.type = json_read::text(object, "type", QStringLiteral("dialog"));
    chat.title = json_read::text(object, "title", QStringLiteral(""));
    chat.lastSeq = count(object, "lastSeq");
    // A number above the limit rejects the whole chat instead of being cut down to fit.
    if (chat.lastSeq > kMaxServerSeq) throw JsonReadError("lastSeq: out of range");
    chat.lastReadSeq = count(object, "lastReadSeq");
    chat.peerLastReadSeq = count(object, "peerLastReadSeq");
    chat.unreadCount = count(object, "unreadCount");
    chat.subscriberCount = count(object, "subscriberCount");
    // A value that is not an object is passed over, but an object with broken fields throws and
    // fails the chat.
    if (const Json* preview = find(object, "lastMessage"); preview && preview->is_object()) {
        chat.lastMessage = LastMessagePreview::fromServer(*preview);
    }
    chat.pinnedSeq = optionalNumber(object, "pinnedSeq");
    chat.username = optionalText(object, "username");
    chat.myRole = optionalText(object, "myRole");
    chat.createdBy = optionalText(object, "createdBy");
    chat.avatarKey = optionalText(object, "avatarKey");
    chat.pinned = flag(object, "pinned");
    chat.muted = flag(object, "muted");
    chat.archived = flag(object, "archived");
    chat.serverNow = optionalMessageTime(object, "serverNow");
    return chat;
}

// Saved messages are a dialog whose only member is the user.
bool Chat::isSavedMessages(const QString& me) const {
    return type == QLatin1String("dialog") && members.size() == 1 && members.first().id == me;
}

// The first member other than `me`; when there is none, the first member, who is then the user.
// Only an empty list gives nothing.
std::optional<User> Chat::peer(const QString& me) const {
    for (const User& member : members) {
        if (member.id != me) return member;
    }
    if (!members.isEmpty()) return members.first();
    return std::nullopt;
}

QString Chat::displayName(const QString& me) const {
    // Must come before the peer lookup, which would return the user and title the chat with their
    // own name.
    if (isSavedMessages(me)) return QStringLiteral("Избранное");
    if (type != QLatin1String("dialog")) return title;
    if (const auto other = peer(me)) return other->name.isEmpty() ? other->username : other->name;
    return title;
}

// Falls back from name to username to the id itself, and gives the id for someone who is not a
// member too, so callers need no check for an unknown user.
QString Chat::memberName(const QString& userId) const {
    for (const User& member : members) {
        if (member.id != userId) continue;
        if (!member.name.isEmpty()) return member.name;
        if (!member.username.isEmpty()) return member.username;
        return userId;
    }
    return userId;
}

QString Chat::roleOf(const QString& userId) const {
    return roles.value(userId, QStringLiteral("member"));
}

bool Chat::amChannelCreator(const QString& me) const {
    return type == QLatin1String("channel") && createdBy && *createdBy == me;
}

// Fields without an entry in `Changes`, such as `id`, `type` and `createdBy`, are carried over as
// they are. A last message can be replaced here but not removed.
Chat Chat::copyWith(const Changes& changes) const {
    Chat copy = *this;
    if (changes.title) copy.title = *changes.title;
    if (changes.members) copy.members = *changes.members;
    if (changes.roles) copy.roles = *changes.roles;
    if (changes.lastSeq) copy.lastSeq = *changes.lastSeq;
    if (changes.lastReadSeq) copy.lastReadSeq = *changes.lastReadSeq;
    if (changes.peerLastReadSeq) copy.peerLastReadSeq = *changes.peerLastReadSeq;
    if (changes.unreadCount) copy.unreadCount = *changes.unreadCount;
    if (changes.lastMessage) copy.lastMessage = *changes.lastMessage;
    // These three are applied without a check because Change itself knows whether it was given:
    // with 40 pinned, a default Change keeps 40, 55 replaces it and `Clear{}` leaves no pinned
    // message.
    copy.pinnedSeq = changes.pinnedSeq.applyTo(pinnedSeq);
    copy.myRole = changes.myRole.applyTo(myRole);
    copy.avatarKey = changes.avatarKey.applyTo(avatarKey);
    if (changes.pinned) copy.pinned = *changes.pinned;
    if (changes.muted) copy.muted = *changes.muted;
    if (changes.archived) copy.archived = *changes.archived;
    // Copying `*this` brought the server's time along; it belongs to the chat as the server sent
    // it, not to an edited copy.
    copy.serverNow.reset();
    return copy;
}

}  // namespace veltro
