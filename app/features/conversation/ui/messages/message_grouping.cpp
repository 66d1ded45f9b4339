/*
 * Turns a window of messages, oldest first, into the entries the message list draws. Local times
 * are converted once, and both the run flags and the date headers are read from them. Albums are
 * found next, and the final pass walks the messages by index, stepping over a whole album at a
 * time. Run flags stay per message, so an album takes its first flag from its first message and
 * its last flag from its last. No state is kept between calls.
 */
#include "features/conversation/ui/messages/message_grouping.h"

#include "features/chats/format/chat_format.h"
#include "features/chats/providers/message_list_model.h"

#include <QHash>

namespace veltro {

namespace {

constexpr qint64 kRunGapMs = 300 * 1000;

// Each message's local time, converted once: a rebuild of the list needs it several times per
// message, and each conversion asks the system's time zone rules.
QList<QDateTime> localTimesOf(const QList<Message>& messages) {
    QList<QDateTime> times;
    times.reserve(messages.size());
    for (const Message& message : messages) times.append(message.createdAt.toLocal());
    return times;
}

// Whether the messages at `older` and `newer` (indexes into `messages`) belong to one run.
bool grouped(const QList<Message>& messages, const QList<QDateTime>& localTimes, qsizetype older,
             qsizetype newer) {
    // The first message asks about index -1 and the last about messages.size(); both answer false,
    // so the ends of the window count as ends of a run.
    if (older < 0 || newer >= messages.size()) return false;
    const Message& a = messages.at(older);
    const Message& b = messages.at(newer);
    if (a.kind == MessageKind::system || b.kind == MessageKind::system) return false;
    if (a.senderId != b.senderId) return false;
    // Messages at 23:59 and 00:01 are split here although two minutes apart, so no run crosses
    // midnight.
    if (!sameDay(localTimes.at(older), localTimes.at(newer))) return false;
    // The absolute value allows neighbours whose creation times are out of order. The limit is
    // exclusive: 299,999 ms apart is one run, 300,000 ms starts a new one.
    return qAbs(b.createdAt.millis() - a.createdAt.millis()) < kRunGapMs;
}

QList<GroupInfo> groupingOf(const QList<Message>& messages, const QList<QDateTime>& localTimes) {
    QList<GroupInfo> out;
    out.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // A system line keeps both default flags (true). As grouped() refuses it too, the bubble
        // before it ends a run and the one after it starts a new one.
        if (messages.at(i).kind == MessageKind::system) {
            out.append(GroupInfo{});
            continue;
        }
        // Senders A, A, B at close times give first/last flags of true/false, false/true and
        // true/true.
        out.append(GroupInfo{!grouped(messages, localTimes, i - 1, i),
                             !grouped(messages, localTimes, i, i + 1)});
    }
    return out;
}

bool isPhotoOrVideo(const Message& message) {
    return message.kind == MessageKind::photo || message.kind == MessageKind::video;
}

std::optional<QString> mediaGroupOf(const Message& message) {
    return message.media ? message.media->mediaGroupId : std::nullopt;
}

}  // namespace

QList<GroupInfo> computeGrouping(const QList<Message>& messages) {
    return groupingOf(messages, localTimesOf(messages));
}

QMap<int, QList<Message>> computeAlbums(const QList<Message>& messages) {
    QMap<int, QList<Message>> albums;
    int i = 0;
    const int n = int(messages.size());
    while (i < n) {
        const Message& first = messages.at(i);
        const std::optional<QString> group = mediaGroupOf(first);
        int j = i + 1;
        // The group must be present: neighbouring photos without one all hold nullopt, which
        // compares equal, and would be merged into an album.
        if (group && isPhotoOrVideo(first)) {
            while (j < n && isPhotoOrVideo(messages.at(j)) &&
                   mediaGroupOf(messages.at(j)) == group &&
                   messages.at(j).senderId == first.senderId) {
                ++j;
            }
        }
        // Three matching photos at 3 to 5 leave j at 6: the album is stored under 3 and the scan
        // resumes at 6. A lone photo with a group id leaves j - i at 1 and stays a plain message.
        if (j - i >= 2) {
            albums.insert(i, messages.mid(i, j - i));
            i = j;
        } else {
            ++i;
        }
    }
    return albums;
}

QList<MessageListItem> buildMessageListItems(const QList<Message>& messages,
                                             const MessageListInputs& inputs) {
    const QList<QDateTime> localTimes = localTimesOf(messages);
    const QList<GroupInfo> groups = groupingOf(messages, localTimes);
    const QMap<int, QList<Message>> albums = computeAlbums(messages);
    const Chat* chat = inputs.chat ? &*inputs.chat : nullptr;
    const bool isGroup = chat && chat->type == QLatin1String("group");
    const qint64 peerRead = chat ? chat->peerLastReadSeq : 0;

    QHash<qint64, int> indexOfSeq;
    indexOfSeq.reserve(messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        // Messages without a positive seq stay out, so a reply never resolves to one of them.
        if (messages.at(i).seq > 0) indexOfSeq.insert(messages.at(i).seq, i);
    }

    QList<MessageListItem> items;
    items.reserve(messages.size());
    std::optional<QDateTime> lastHeader;
    for (int i = 0; i < messages.size();) {
        const Message& message = messages.at(i);
        const auto album = albums.constFind(i);
        const bool isAlbum = album != albums.constEnd();
        const int lastIndex = isAlbum ? i + int(album->size()) - 1 : i;

        MessageListItem item;
        item.key = MessageListModel::keyFor(message);
        item.order = i;
        item.message = message;
        if (isAlbum) item.album = *album;
        const QDateTime& created = localTimes.at(i);
        if (!lastHeader || !sameDay(created, *lastHeader)) {
            item.dateHeader = created;
            lastHeader = created;
        }
        if (inputs.unreadDividerSeq != 0) {
            // The divider's message may sit anywhere in an album; the divider then stands above
            // the whole album.
            for (int k = i; k <= lastIndex; ++k) {
                if (messages.at(k).seq == inputs.unreadDividerSeq) item.unreadDivider = true;
            }
        }
        item.isSystem = message.kind == MessageKind::system;
        if (item.isSystem) {
            if (message.systemEvent) item.systemText = systemEventText(*message.systemEvent, chat);
        } else {
            item.isMine = message.senderId == inputs.currentUserId;
            // With peerRead at 7, seq 7 is read and seq 8 is not. The lower bound keeps a message
            // with seq 0 unread, which would otherwise pass even when peerRead is 0.
            item.isRead = !isGroup && message.seq >= 1 && message.seq <= peerRead;
            const bool lastOfRun = groups.at(lastIndex).isLast;
            item.showAvatarColumn = isGroup && !item.isMine;
            item.showAvatar = item.showAvatarColumn && lastOfRun;
            item.isLastInRun = lastOfRun;
            if (isGroup && !item.isMine && groups.at(i).isFirst && chat) {
                item.senderName = chat->memberName(message.senderId);
            }
            if (message.replyToSeq) {
                // Only a message of this window can be found; for an older one replyTo stays
                // empty.
                const auto quoted = indexOfSeq.constFind(*message.replyToSeq);
                if (quoted != indexOfSeq.constEnd()) item.replyTo = messages.at(*quoted);
            }
        }
        items.append(std::move(item));
        i = lastIndex + 1;
    }
    return items;
}

}  // namespace veltro
