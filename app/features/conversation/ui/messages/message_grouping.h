#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace veltro {

// The run flags of one message: a run is a stretch of neighbouring messages of one sender on one
// day, less than five minutes apart. The first shows the sender's name, the last the avatar.
struct GroupInfo {
    bool isFirst = true;
    bool isLast = true;
    bool operator==(const GroupInfo&) const = default;
};

// One flag pair per message, same order (messages oldest first).
QList<GroupInfo> computeGrouping(const QList<Message>& messages);
// The albums: index of each album's first message to its messages (at least two photos or
// videos of one sender and one media group, next to each other).
QMap<int, QList<Message>> computeAlbums(const QList<Message>& messages);

// One entry of the message list: a bubble (one message or one album) or a system line, with the
// date header and the unread divider that stand above it.
struct MessageListItem {
    QString key;                          // the first message's window key
    int order = 0;                        // index of the first message in the window
    Message message;                      // the album's first for an album
    QList<Message> album;                 // empty unless an album
    std::optional<QDateTime> dateHeader;  // local creation time of the day that starts here
    bool unreadDivider = false;
    bool isSystem = false;
    QString systemText;  // system lines only; "" draws nothing
    bool isMine = false;
    bool isRead = false;
    bool showAvatarColumn = false;
    bool showAvatar = false;
    bool isLastInRun = true;
    std::optional<QString> senderName;
    std::optional<Message> replyTo;

    // The messages the item shows, oldest first.
    QList<Message> messages() const { return album.isEmpty() ? QList<Message>{message} : album; }
};

struct MessageListInputs {
    QString currentUserId;
    std::optional<Chat> chat;
    qint64 unreadDividerSeq = 0;
};

// The items of a window (oldest first), in the same order.
QList<MessageListItem> buildMessageListItems(const QList<Message>& messages,
                                             const MessageListInputs& inputs);

}  // namespace veltro
