/*
 * Works out what a bubble shows from a message, its chat, the current user's id and the read flag,
 * and keeps no state between calls. bubbleValues fills one BubbleValues from top to bottom, and
 * the order counts: setStatus reads the deleted flag, and the body text depends on the kind and
 * media style set before it. Reply quotes are worked out apart, since they need the quoted message
 * rather than this one.
 */
#include "features/conversation/ui/bubble/bubble_values.h"

#include "core/data/message_kind.h"
#include "core/text/direction_controls.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/media/media_bubble_values.h"

#include <cmath>

namespace veltro {

namespace {

bool isMediaKind(MessageKind kind) {
    return kind == MessageKind::photo || kind == MessageKind::video;
}

// Both fields empty means the bubble has no placeholder.
struct Placeholder {
    QString word;
    QString icon;
};

// The kinds whose own views come later show their kind in a neutral box meanwhile; photos,
// videos, albums and files have theirs, and a call without its data is drawn as a text.
Placeholder placeholderOf(const Message& message, bool album) {
    if (album) return {};
    switch (message.kind) {
        case MessageKind::voice:
            return {message_kind::word(MessageKind::voice), QStringLiteral("mic")};
        case MessageKind::videoNote:
            return {message_kind::word(MessageKind::videoNote), QStringLiteral("videocam")};
        case MessageKind::call:
            if (!message.call) return {};
            return message.call->video
                       ? Placeholder{QStringLiteral("Видеозвонок"), QStringLiteral("videocam")}
                       : Placeholder{message_kind::word(MessageKind::call), QStringLiteral("call")};
        case MessageKind::poll: {
            const QString question = message.poll ? message.poll->question : QString();
            const QString word = message_kind::word(MessageKind::poll);
            return {question.isEmpty() ? word : word + QStringLiteral(": ") + question,
                    QStringLiteral("poll")};
        }
        default:
            return {};
    }
}

// A message's text is shown as written; a caption, like a name, loses its direction controls.
QString bodyTextOf(const Message& message, const QString& kind, const QList<Message>& album) {
    if (kind == QLatin1String("deleted")) return QStringLiteral("Сообщение удалено");
    if (kind == QLatin1String("text")) return message.text;
    if (album.size() >= 2) return withoutDirectionControls(albumCaptionOf(album));
    if (message.media && message.media->caption)
        return withoutDirectionControls(*message.media->caption);
    return {};
}

// The first matching case wins. A channel comes before the sender check, so everyone's posts there
// show views; failed and pending come before the ticks, so such a message gets none. A null chat
// leaves the type empty and is handled like a dialog.
void setStatus(BubbleValues& v, const Message& message, const Chat* chat, const QString& me,
               bool isRead) {
    if (v.deleted || message.kind == MessageKind::system) return;
    const QString type = chat ? chat->type : QString();
    if (type == QLatin1String("channel")) {
        v.status = BubbleStatus::views;
        v.count = compactCount(message.readCount);
        return;
    }
    if (message.senderId != me) return;
    if (message.status == MessageStatus::failed) {
        v.status = BubbleStatus::failed;
    } else if (message.status == MessageStatus::pending) {
        v.status = BubbleStatus::pending;
    } else if (type == QLatin1String("group")) {
        // Set with or without readers, so in a group only the status tells sent from read.
        v.doubleTick = true;
        v.status = message.readCount > 0 ? BubbleStatus::read : BubbleStatus::sent;
        if (message.readCount > 0) v.count = compactCount(message.readCount);
    } else {
        v.status = isRead ? BubbleStatus::read : BubbleStatus::sent;
        v.doubleTick = isRead;
    }
}

}  // namespace

BubbleValues bubbleValues(const Message& message, const Chat* chat, const QString& me, bool isRead,
                          const QList<Message>& album) {
    BubbleValues v;
    // A list of one item is no album and is shown as a single message.
    const bool isAlbum = album.size() >= 2;
    v.kind = bubbleKindOf(message);
    v.deleted = message.deletedAt.has_value();
    v.mediaStyle = !v.deleted && (isAlbum || isMediaKind(message.kind));
    v.albumSize = isAlbum ? album.size() : 0;
    v.mediaAspect = mediaAspect(message.media);
    v.time = formatTime(message.createdAt.toLocal());
    v.edited = message.editedAt.has_value() && !v.deleted;
    setStatus(v, message, chat, me, isRead);
    v.hasMenu = !v.deleted;
    v.hasMoreButton = !v.deleted && message.seq > 0;
    v.quickReacts = !v.deleted && message.seq >= 1 && message.kind == MessageKind::text;
    v.selectable = !v.deleted && message.seq > 0;
    if (message.forwardedFrom) {
        v.hasForward = true;
        const QString name = withoutDirectionControls(message.forwardedFrom->senderName);
        // Tested after the direction controls are gone, so a name made of nothing else also counts
        // as empty.
        v.forwardName = name.isEmpty() ? QStringLiteral("неизвестно") : name;
    }
    if (message.replyToSeq) {
        v.hasReply = true;
        v.replySeq = *message.replyToSeq;
    }
    // The items are passed on only for an album that is not deleted; otherwise the empty list
    // makes bodyTextOf fall through to the message's own caption.
    v.bodyText = bodyTextOf(message, v.kind, v.mediaStyle && isAlbum ? album : QList<Message>{});
    const Placeholder placeholder = v.deleted ? Placeholder{} : placeholderOf(message, isAlbum);
    v.placeholder = placeholder.word;
    v.placeholderIcon = placeholder.icon;
    return v;
}

// Below 10 thousand one decimal is kept: 1500 gives 15 tenths and "1,5K", while 9960 rounds to 100
// tenths, whose zero remainder drops the decimal and gives "10K". From 10 thousand on, whole
// thousands are rounded, so 12499 gives "12K" and 12500 gives "13K".
QString compactCount(qint64 n) {
    if (n < 1000) return QString::number(n);
    const double thousands = double(n) / 1000.0;
    // Halves round up, as the count is read, not summed.
    if (thousands < 10) {
        const auto tenths = qint64(std::floor(thousands * 10 + 0.5));
        const QString whole = QString::number(tenths / 10);
        return (tenths % 10 == 0 ? whole : whole + u',' + QString::number(tenths % 10)) + u'K';
    }
    return QString::number(qint64(std::floor(thousands + 0.5))) + u'K';
}

// The user's own id is tested first, so it needs no chat; for others the raw sender id stands in
// while there is no chat.
ReplyQuoteValues replyQuoteValues(const Message* quoted, const Chat* chat, const QString& me) {
    if (!quoted) return {QString(), QStringLiteral("Сообщение")};
    const QString author = quoted->senderId == me ? QStringLiteral("Вы")
                           : chat ? withoutDirectionControls(chat->memberName(quoted->senderId))
                                  : quoted->senderId;
    return {author, quoted->previewText()};
}

}  // namespace veltro
