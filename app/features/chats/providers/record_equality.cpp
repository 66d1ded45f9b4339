#include "features/chats/providers/record_equality.h"

#include "features/chats/data/content_records.h"

namespace veltro {

namespace {

bool samePreview(const std::optional<LastMessagePreview>& a,
                 const std::optional<LastMessagePreview>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->seq == b->seq && a->senderId == b->senderId && a->kind == b->kind &&
           a->text == b->text && a->createdAt == b->createdAt;
}

bool sameMembers(const QList<User>& a, const QList<User>& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameUser(a.at(i), b.at(i))) return false;
    }
    return true;
}

}  // namespace

bool sameUser(const User& a, const User& b) {
    return a.id == b.id && a.email == b.email && a.username == b.username && a.name == b.name &&
           a.avatarKey == b.avatarKey && a.bio == b.bio && a.phone == b.phone &&
           a.publicEmail == b.publicEmail && a.isAdmin == b.isAdmin && a.online == b.online &&
           a.lastSeenAt == b.lastSeenAt && a.phoneVerified == b.phoneVerified &&
           a.phoneDiscoverable == b.phoneDiscoverable && a.phoneE164 == b.phoneE164;
}

bool sameChat(const Chat& a, const Chat& b) {
    return a.id == b.id && a.type == b.type && a.title == b.title && a.roles == b.roles &&
           a.username == b.username && a.subscriberCount == b.subscriberCount &&
           a.myRole == b.myRole && a.createdBy == b.createdBy && a.avatarKey == b.avatarKey &&
           a.lastSeq == b.lastSeq && a.lastReadSeq == b.lastReadSeq &&
           a.peerLastReadSeq == b.peerLastReadSeq && a.unreadCount == b.unreadCount &&
           a.pinnedSeq == b.pinnedSeq && a.pinned == b.pinned && a.muted == b.muted &&
           a.archived == b.archived && samePreview(a.lastMessage, b.lastMessage) &&
           sameMembers(a.members, b.members);
}

bool sameMessage(const Message& a, const Message& b) {
    if (!(a.chatId == b.chatId && a.seq == b.seq && a.senderId == b.senderId && a.kind == b.kind &&
          a.text == b.text && a.createdAt == b.createdAt && a.status == b.status &&
          a.clientMsgId == b.clientMsgId && a.serverId == b.serverId &&
          a.replyToSeq == b.replyToSeq && a.editedAt == b.editedAt && a.deletedAt == b.deletedAt &&
          a.readCount == b.readCount && a.hiddenLocally == b.hiddenLocally &&
          a.mentions == b.mentions)) {
        return false;
    }
    // Field by field: the content's stored text form would be written out twice for each look.
    return a.reactions == b.reactions && a.media == b.media && a.poll == b.poll &&
           a.systemEvent == b.systemEvent && a.forwardedFrom == b.forwardedFrom &&
           a.linkPreview == b.linkPreview && a.location == b.location && a.call == b.call;
}

bool samePresence(const Presence& a, const Presence& b) {
    return a.online == b.online && a.lastSeenAt == b.lastSeenAt;
}

}  // namespace veltro
