#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"

#include <QList>
#include <QString>

namespace veltro {

// The delivery or reach mark at the end of a bubble's meta row.
enum class BubbleStatus {
    none,     // deleted and system messages, others' messages outside channels
    failed,   // red error icon
    pending,  // clock
    sent,     // one tick (dialogs) or a grey double tick (groups)
    read,     // a double tick in the read colour (dialogs, and groups with readers)
    views,    // the eye and the view count (channels)
};

// What a bubble shows that follows from its message and chat alone, worked out once per record.
struct BubbleValues {
    QString kind;  // bubbleKindOf: "text", "deleted", "media", "file", "poll", ...
    bool deleted = false;
    bool mediaStyle = false;  // photo, video or album, not deleted
    QString time;             // "HH:mm"
    bool edited = false;      // the edited mark shows
    BubbleStatus status = BubbleStatus::none;
    bool doubleTick = false;  // the read or group tick is a double one
    QString count;            // the view count, or the group's reader count; "" for none
    bool hasMenu = false;     // right click opens the menu
    bool hasMoreButton = false;
    bool quickReacts = false;  // a double click reacts
    bool selectable = false;   // takes a mark in selection mode
    bool hasForward = false;
    QString forwardName;  // "неизвестно" for an empty name
    bool hasReply = false;
    qint64 replySeq = 0;
    QString bodyText;  // the text of a text bubble, the caption of media, the deleted text
    double mediaAspect = 4.0 / 3.0;  // a single photo's or video's picture box, width over height
    qsizetype albumSize = 0;         // the items of an album of at least 2, else 0
    QString placeholder;  // for kinds drawn elsewhere: the kind's word ("" for text bubbles)
    QString placeholderIcon;
};

// `album` holds the items when the bubble shows an album of at least 2 (else it is ignored).
// `isRead`: the peer's read position reached the message (dialogs).
BubbleValues bubbleValues(const Message& message, const Chat* chat, const QString& me, bool isRead,
                          const QList<Message>& album = {});

// The compact count of views and readers: 999, 1K, 1,5K, 10K, 12K, 1000K.
QString compactCount(qint64 n);

// The two lines of a reply quote. `quoted` is null when the quoted message is not loaded.
struct ReplyQuoteValues {
    QString author;  // "" leaves the line out
    QString text;
};
ReplyQuoteValues replyQuoteValues(const Message* quoted, const Chat* chat, const QString& me);

}  // namespace veltro
