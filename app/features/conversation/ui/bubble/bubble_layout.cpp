/*
 * Computes where a bubble's parts lie, in pixels from the top left corner of its box, and draws
 * nothing. layOutBubble() picks the text or the media form; both stack header and body downwards
 * by moving `y`, measure the meta row from x = 0 and then shift it into place. A text bubble is as
 * wide as its widest part, up to maxWidth, while a media bubble takes mediaWidth as given. The
 * fonts are made once and shared with the painting, so measured and drawn text agree.
 */
#include "features/conversation/ui/bubble/bubble_layout.h"

#include "core/theme/app_theme.h"
#include "features/conversation/ui/media/media_bubble_values.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace veltro {

namespace {

// BubbleFace::innerWidth() subtracts 24, twice this value, so the two have to change together.
constexpr qreal kPadX = 12;  // a text bubble's padding
constexpr qreal kPadY = 8;
// Fixed whatever the row holds, so the bubble's height does not change when a status or count
// appears.
constexpr qreal kMetaHeight = 16;
constexpr qreal kMetaGap = 2;   // above the meta row
constexpr qreal kBlockGap = 4;  // under the forwarded label and the reply quote
// Around a picture inside its bubble: deep enough that the picture's square corners lie within
// the bubble's rounded ones, where the face covers them.
constexpr qreal kMediaInset = 6;
const QString kDeleted = QStringLiteral("Сообщение удалено");
const QString kEdited = QStringLiteral("изменено");
const QString kForwardedFrom = QStringLiteral("Переслано от");

QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false) {
    QFont font(AppTheme::kFontFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

qreal advance(const QFont& font, const QString& text) {
    // Rounded up to whole pixels, so a rect made from it is never narrower than its text.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

qreal lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// One line at `at`, as wide as its text but at most `room`, cut with an ellipsis.
BubbleLayout::Line lineOf(const QFont& font, const QString& text, QPointF at, qreal room) {
    // A negative room counts as 0. A text 120 wide with room for 80 gets a rect 80 wide and a
    // shortened `drawn`, while `text` keeps the whole string.
    const qreal width = std::min(advance(font, text), std::max<qreal>(0, room));
    // The extra half pixel keeps rounding from putting an ellipsis on a text that just fits.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width + 0.5);
    return {true, QRectF(at, QSizeF(width, lineHeight(font))), text, shown};
}

// The header's parts from `top`, `room` wide at most, from the left edge `left`; gives the
// widest part's width and moves `top` under them.
qreal layOutHeader(BubbleLayout& l, const BubbleLayoutInputs& in, qreal left, qreal& top,
                   qreal room) {
    const BubbleFonts& f = BubbleFonts::get();
    qreal widest = 0;
    if (!in.senderName.isEmpty()) {
        l.senderName = lineOf(f.semibold12, in.senderName, {left, top}, room);
        widest = l.senderName.rect.width();
        top += l.senderName.rect.height() + 2;
    }
    if (in.values.hasForward) {
        l.forward = true;
        // 8 of padding, the 13 pixel icon and a gap of 4: both lines start 25 from the box's left
        // edge.
        const qreal textLeft = 8 + 13 + 4;
        // The wider line plus 25 on the left and 8 on the right. Lines of 80 and 100 give 133 and
        // fit exactly; with a room of 120 the lines get 120 - 33 = 87 and the longer one is cut.
        const qreal width = std::min(room, std::max(advance(f.caption11, kForwardedFrom),
                                                    advance(f.semibold12, in.values.forwardName)) +
                                               textLeft + 8);
        l.forwardCaption =
            lineOf(f.caption11, kForwardedFrom, {left + textLeft, top + 4}, width - textLeft - 8);
        l.forwardSender =
            lineOf(f.semibold12, in.values.forwardName,
                   {left + textLeft, l.forwardCaption.rect.bottom()}, width - textLeft - 8);
        // Made after the lines, because its height follows from the last one's bottom plus 4 of
        // padding.
        l.forwardBox = QRectF(left, top, width, l.forwardSender.rect.bottom() + 4 - top);
        l.forwardIcon = QRectF(left + 8, top + 6, 13, 13);
        widest = std::max(widest, width);
        top = l.forwardBox.bottom() + kBlockGap;
    }
    if (in.values.hasReply) {
        l.reply = true;
        // The 19 is 11 on the left, which clears the 3 pixel bar, and 8 on the right; the lines
        // below take the same 19 off again.
        const qreal width = std::min(
            room, std::max(in.replyAuthor.isEmpty() ? 0 : advance(f.semibold12, in.replyAuthor),
                           advance(f.line12, in.replyText)) +
                      19);
        // Without an author the quoted line moves up to this place and the box is one line lower.
        qreal y = top + 4;
        if (!in.replyAuthor.isEmpty()) {
            l.replyAuthor = lineOf(f.semibold12, in.replyAuthor, {left + 11, y}, width - 19);
            y = l.replyAuthor.rect.bottom();
        }
        l.replyLine = lineOf(f.line12, in.replyText, {left + 11, y}, width - 19);
        l.replyBox = QRectF(left, top, width, l.replyLine.rect.bottom() + 4 - top);
        widest = std::max(widest, width);
        top = l.replyBox.bottom() + kBlockGap;
    }
    return widest;
}

// The meta row's parts from x = 0; gives the row's width.
qreal layOutMeta(BubbleLayout::Meta& m, const BubbleValues& v) {
    const BubbleFonts& f = BubbleFonts::get();
    qreal x = 0;
    // Centres a part in the 16 pixel row: a 14 pixel icon starts at 1, a 13 pixel one at 1.5.
    const auto centred = [](qreal height) { return (kMetaHeight - height) / 2; };
    if (v.edited) {
        const qreal h = lineHeight(f.italicMeta);
        m.edited = {true, QRectF(x, centred(h), advance(f.italicMeta, kEdited), h), kEdited,
                    kEdited};
        x += m.edited.rect.width() + 4;
    }
    // The time is laid out in every bubble; the edited mark, the status and the count are optional
    // around it.
    const qreal timeHeight = lineHeight(f.meta);
    m.time = {true, QRectF(x, centred(timeHeight), advance(f.meta, v.time), timeHeight), v.time,
              v.time};
    x += m.time.rect.width();
    switch (v.status) {
        case BubbleStatus::none:
            break;
        case BubbleStatus::failed:
            m.statusKey = QStringLiteral("failed");
            m.statusIcon = QStringLiteral("error");
            break;
        case BubbleStatus::pending:
            m.statusKey = QStringLiteral("pending");
            m.statusIcon = QStringLiteral("schedule");
            break;
        case BubbleStatus::views:
            m.statusKey = QStringLiteral("views");
            m.statusIcon = QStringLiteral("visibility");
            break;
        case BubbleStatus::sent:
            m.statusKey = QStringLiteral("sent");
            break;
        case BubbleStatus::read:
            m.statusKey = QStringLiteral("read");
            break;
    }
    // The status sets the key, and through it the colour, while doubleTick alone sets the glyph; a
    // sent message may show either tick.
    if (v.status == BubbleStatus::sent || v.status == BubbleStatus::read)
        m.statusIcon = v.doubleTick ? QStringLiteral("done_all") : QStringLiteral("done");
    if (!m.statusKey.isEmpty()) {
        m.statusSize = v.status == BubbleStatus::failed || v.doubleTick ? 14 : 13;
        // The space before the status sits inside the glyph box, at its left.
        m.status = QRectF(x + 4, centred(m.statusSize), m.statusSize, m.statusSize);
        x += m.statusSize + 4;
    }
    // With a time 30 wide and a single tick, the icon takes 34 to 47; a count 10 wide then takes
    // 49 to 59, and 59 is the row's width.
    if (!v.count.isEmpty()) {
        m.count = {true, QRectF(x + 2, centred(timeHeight), advance(f.meta, v.count), timeHeight),
                   v.count, v.count};
        x = m.count.rect.right();
    }
    return x;
}

// Shifts by an offset and does not set a position, so it is called once, after m.row is set, while
// everything still counts from 0. A new part of the row has to be moved here too.
void moveMeta(BubbleLayout::Meta& m, QPointF by) {
    for (BubbleLayout::Line* line : {&m.edited, &m.time, &m.count}) line->rect.translate(by);
    m.status.translate(by);
    m.row.translate(by);
}

// The kinds whose body is an item of its own in the slot, not the neutral placeholder.
bool drawsOwnBody(const QString& kind) {
    return kind == QLatin1String("poll") || kind == QLatin1String("call") ||
           kind == QLatin1String("voice") || kind == QLatin1String("videoNote");
}

// Icon and word are centred on the taller of the two: for a word 24 high the icon starts 2 lower.
// The word begins at 28, the icon's 20 plus a gap of 8. The caller moves its own `y` by the same
// height.
void layOutPlaceholder(BubbleLayout& l, const BubbleValues& v, QPointF at, qreal room) {
    const BubbleFonts& f = BubbleFonts::get();
    const qreal wordHeight = lineHeight(f.body);
    const qreal height = std::max<qreal>(20, wordHeight);
    l.placeholder = true;
    l.placeholderIcon = QRectF(at.x(), at.y() + (height - 20) / 2, 20, 20);
    l.placeholderWord =
        lineOf(f.body, v.placeholder, {at.x() + 28, at.y() + (height - wordHeight) / 2}, room - 28);
}

BubbleLayout layOutText(const BubbleLayoutInputs& in) {
    const BubbleFonts& f = BubbleFonts::get();
    const BubbleValues& v = in.values;
    BubbleLayout l;
    // Never below 0, since a face may be laid out before its maxWidth is set.
    const qreal inner = std::max<qreal>(0, in.maxWidth - 2 * kPadX);
    qreal y = kPadY;
    qreal widest = layOutHeader(l, in, kPadX, y, inner);
    // Tested first, so a deleted message shows the notice whatever its kind. A kind that draws its
    // own body matches no branch and leaves `y` where the slot begins.
    if (v.deleted) {
        l.deleted = lineOf(f.italicBody, kDeleted, {kPadX, y}, inner);
        widest = std::max(widest, l.deleted.rect.width());
        y = l.deleted.rect.bottom();
    } else if (v.kind == QLatin1String("text")) {
        l.text = laidOutText(v.bodyText, f.body, inner, in.accent);
        l.textRect = QRectF(QPointF(kPadX, y), l.text->size());
        widest = std::max(widest, l.textRect.width());
        y = l.textRect.bottom();
    } else if (!drawsOwnBody(v.kind) && !v.placeholder.isEmpty()) {
        layOutPlaceholder(l, v, {kPadX, y}, inner);
        // The word's right edge without the left padding, which counts the icon and the gap too.
        widest = std::max(widest, l.placeholderWord.rect.right() - kPadX);
        y += std::max<qreal>(20, l.placeholderWord.rect.height());
    }
    if (!in.slot.isEmpty()) {
        l.slot = QRectF(QPointF(kPadX, y), in.slot);
        widest = std::max(widest, in.slot.width());
        y = l.slot.bottom();
    }
    // Measured before the box, because a short text must still leave room for the row: a text 20
    // wide with a row of 60 gives a box of 60 + 24 = 84.
    const qreal metaWidth = layOutMeta(l.meta, v);
    widest = std::max(widest, metaWidth);
    l.box = QSizeF(std::min(in.maxWidth, std::ceil(widest) + 2 * kPadX),
                   y + kMetaGap + kMetaHeight + kPadY);
    l.meta.row = QRectF(0, 0, metaWidth, kMetaHeight);
    // Only now is the box's width known, and the row can be set against the right padding: 84 - 12
    // - 60 puts it at 12.
    moveMeta(l.meta, {l.box.width() - kPadX - metaWidth, y + kMetaGap});
    return l;
}

BubbleLayout layOutMedia(const BubbleLayoutInputs& in) {
    const BubbleFonts& f = BubbleFonts::get();
    const BubbleValues& v = in.values;
    BubbleLayout l;
    l.media = true;
    const qreal width = in.mediaWidth;
    qreal y = 0;
    // Tests the same three parts layOutHeader() can place; with none of them the picture starts at
    // the inset from the top with no header space. The header's width is not used, as the bubble's
    // width is given.
    if (!in.senderName.isEmpty() || v.hasForward || v.hasReply) {
        y = 6;
        layOutHeader(l, in, 8, y, width - 16);
        y += 2;
    }
    // The picture box: an album's grid of square tiles, or a single picture at its own
    // proportions; the media views lie in it.
    const qreal inner = std::max<qreal>(0, width - 2 * kMediaInset);
    // The aspect is width over height: 288 wide at 1.5 gives 192. The floor of 0.1 prevents a
    // division by zero and limits the height to ten times the width. An album size below 2 counts
    // as a single picture.
    const qreal height = v.albumSize >= 2 ? albumGridHeight(v.albumSize, inner)
                                          : inner / std::max(0.1, v.mediaAspect);
    l.mediaBox = QRectF(kMediaInset, y + kMediaInset, inner, std::round(height));
    y = l.mediaBox.bottom() + kMediaInset;
    const qreal metaWidth = layOutMeta(l.meta, v);
    l.meta.row = QRectF(0, 0, metaWidth, kMetaHeight);
    // Without a caption the meta row goes onto the picture, and the box ends one inset below it.
    if (v.bodyText.isEmpty()) {
        l.meta.onMedia = true;
        // 6 pixels from the picture's right and bottom edges.
        const QSizeF pill(metaWidth + 16, kMetaHeight + 6);
        l.pill = QRectF(
            QPointF(l.mediaBox.right() - 6 - pill.width(), l.mediaBox.bottom() - 6 - pill.height()),
            pill);
        moveMeta(l.meta, {l.pill.x() + 8, l.pill.y() + 3});
    } else {
        // The caption wraps to the given width less 10 on each side; a long one makes the bubble
        // higher, not wider.
        l.text = laidOutText(v.bodyText, f.body, width - 20, in.accent);
        l.textRect = QRectF(QPointF(10, y + 6), l.text->size());
        moveMeta(l.meta, {width - 10 - metaWidth, l.textRect.bottom() + kMetaGap});
        y = l.textRect.bottom() + kMetaGap + kMetaHeight + 6;
    }
    l.box = QSizeF(width, y);
    return l;
}

}  // namespace

BubbleLayout layOutBubble(const BubbleLayoutInputs& in) {
    return in.values.mediaStyle ? layOutMedia(in) : layOutText(in);
}

const BubbleFonts& BubbleFonts::get() {
    // Made on the first call and kept, so references to it stay valid. The values fill the fields
    // by position: a new font has to stand at its field's place.
    static const BubbleFonts fonts{textFont(15),
                                   textFont(15, QFont::Normal, true),
                                   textFont(12),
                                   textFont(12, QFont::Normal, true),
                                   textFont(12, QFont::DemiBold),
                                   textFont(11),
                                   textFont(12)};
    return fonts;
}

QFont bubbleIconFont(qreal size) {
    QFont font(AppTheme::kIconFontFamily);
    // Pixel sizes are whole numbers, so a fraction in `size` is dropped.
    font.setPixelSize(int(size));
    return font;
}

}  // namespace veltro
