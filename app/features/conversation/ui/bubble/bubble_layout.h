#pragma once

#include "core/theme/chat_theme.h"
#include "core/theme/color_scheme.h"
#include "features/conversation/ui/bubble/bubble_values.h"
#include "features/conversation/ui/text/laid_out_text.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <memory>

namespace veltro {

// What a bubble's box holds and where, in the box's coordinates (`layOutBubble`): the header
// (sender's name, forwarded label, reply quote), the body (the text, the deleted text, a kind's
// neutral placeholder, the room for a poll or a link preview drawn by items of their own), and
// the meta row (edited mark, time, status, count), or for photos and videos the media's box
// with the meta row in a pill over it or under the caption.
struct BubbleLayout {
    struct Line {  // one line of text
        bool shown = false;
        QRectF rect;
        QString text;
        QString drawn;  // the text cut with an ellipsis to the rect's width
    };
    struct Meta {
        bool onMedia = false;  // the white variant over a picture
        QRectF row;
        Line edited, time, count;
        QString statusKey;   // "read", "sent", "pending", "failed", "views" or ""
        QString statusIcon;  // the icon font's ligature
        qreal statusSize = 13;
        QRectF status;
    };

    QSizeF box;
    bool media = false;

    Line senderName;
    bool forward = false;
    QRectF forwardBox;  // the tinted box, without the gap below it
    QRectF forwardIcon;
    Line forwardCaption, forwardSender;
    bool reply = false;
    QRectF replyBox;
    Line replyAuthor, replyLine;

    std::shared_ptr<const LaidOutText> text;  // the text, or the photo's caption
    QRectF textRect;
    Line deleted;
    bool placeholder = false;
    QRectF placeholderIcon;
    Line placeholderWord;
    QRectF mediaBox;  // the neutral box of a photo or a video
    QRectF slot;      // where the items of a poll and a link preview go

    Meta meta;
    QRectF pill;  // around the meta row over a captionless picture
};

struct BubbleLayoutInputs {
    BubbleValues values;
    QString replyAuthor;
    QString replyText;
    QString senderName;    // the shown name, "" for none
    qreal maxWidth = 0;    // of a text bubble
    qreal mediaWidth = 0;  // of a photo or video bubble
    QSizeF slot;           // what the poll and link preview items take, empty for none
    QColor accent;         // links and mentions
};

BubbleLayout layOutBubble(const BubbleLayoutInputs& in);

// The fonts a bubble draws with.
struct BubbleFonts {
    QFont body, italicBody, meta, italicMeta, semibold12, caption11, line12;
    static const BubbleFonts& get();
};
QFont bubbleIconFont(qreal size);

}  // namespace veltro
