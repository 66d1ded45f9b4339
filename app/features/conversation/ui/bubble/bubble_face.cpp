/*
 * Shows one message bubble as a single item and turns taps and hovering into signals. A setter
 * stores its input and calls changed(), which asks for a polish; updatePolish() then runs
 * relayout(), which fills m_layout, sets the implicit size, places the marks and asks for a
 * repaint. Painting and hit testing both read that one stored layout, so what is drawn and what
 * reacts stay in step. No layout is made before the component is complete or while there is no
 * bubble state.
 */
#include "features/conversation/ui/bubble/bubble_face.h"

#include "core/text/direction_controls.h"
#include "core/ui/avatar_palette.h"
#include "core/ui/screen_services.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/bubble/bubble_box.h"
#include "features/conversation/ui/bubble/bubble_mark.h"
#include "features/conversation/ui/text/message_text_state.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>

namespace veltro {

namespace {

const QColor kFailedRed(0xFF, 0x52, 0x52);

// Replaces the colour's own alpha instead of scaling it, so 0.70 gives 70% opacity even for a
// theme colour that was already translucent.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Draws `drawn`, the string already cut to fit its rect; the full string in `text` goes to the
// marks. A line squeezed to no width is skipped like one that is not shown.
void drawLine(QPainter& p, const BubbleLayout::Line& line, const QFont& font, const QColor& color) {
    if (!line.shown || line.rect.width() <= 0) return;
    p.setFont(font);
    p.setPen(color);
    p.drawText(line.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.drawn);
}

void drawIcon(QPainter& p, const QRectF& rect, const QString& name, qreal size,
              const QColor& color) {
    // A message without a status comes here with an empty name from paintMeta().
    if (name.isEmpty()) return;
    p.setFont(bubbleIconFont(size));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, name);
}

// A tinted box with a bar on its left: the forwarded label and the reply quote.
void drawQuoteBox(QPainter& p, const QRectF& box, const QColor& color, qreal tint) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, tint));
    p.drawRoundedRect(box, 6, 6);
    p.setBrush(color);
    // The radius is half the bar's width of 3, which makes its ends round.
    p.drawRoundedRect(QRectF(box.x(), box.y(), 3, box.height()), 1.5, 1.5);
}

}  // namespace

// One mark for each part that can be looked up by key. They are made once with the face and only
// moved, filled or hidden afterwards, so reusing a row creates no items.
struct BubbleFace::Marks {
    explicit Marks(QQuickItem* face)
        : senderName(QStringLiteral("sender_name"), face),
          forward(QStringLiteral("forward_label"), face),
          forwardSender(QStringLiteral("forward_sender"), face),
          reply(QStringLiteral("reply_quote"), face),
          replyAuthor(QStringLiteral("reply_author"), face),
          replyLine(QStringLiteral("reply_line"), face),
          text(QStringLiteral("message_text"), face),
          caption(QStringLiteral("media_caption"), face),
          deleted(QStringLiteral("deleted_text"), face),
          placeholder(QStringLiteral("kind_placeholder"), face),
          mediaBox(QStringLiteral("media_box"), face),
          pill(QStringLiteral("media_time_pill"), face),
          edited(QStringLiteral("edited_label"), face),
          time(QStringLiteral("bubble_time"), face),
          status(QStringLiteral("sent"), face),
          count(QStringLiteral("bubble_count"), face) {}

    BubbleMark senderName, forward, forwardSender, reply, replyAuthor, replyLine;
    TextMark text;
    BubbleMark caption, deleted, placeholder, mediaBox, pill, edited, time, status, count;
};

BubbleFace::BubbleFace(QQuickItem* parent)
    : PaintedPicture(parent), m_marks(std::make_unique<Marks>(this)) {
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
    setAntialiasing(true);
}

// Defined here because unique_ptr needs the complete Marks type to delete it. The marks go before
// the QObject base deletes its children, so none is deleted twice.
BubbleFace::~BubbleFace() = default;

void BubbleFace::setBubbleState(MessageBubbleState* state) {
    if (state == m_state) return;
    // The old state must stop reaching this face before the new one is connected, or a reused row
    // would be laid out again for another message's changes. On the first call the connection is
    // still empty and this does nothing.
    disconnect(m_valuesChanged);
    m_state = state;
    if (state)
        m_valuesChanged =
            connect(state, &MessageBubbleState::valuesChanged, this, &BubbleFace::changed);
    changed();
}

// The primary colour is an input of the layout (`accent`), so new colours need a new layout and
// not just a repaint.
void BubbleFace::setColors(const ColorScheme& colors) {
    m_colors = colors;
    changed();
}

void BubbleFace::setChatTheme(const ChatTheme& theme) {
    if (theme == m_chatTheme) return;
    m_chatTheme = theme;
    changed();
}

// The side picks the colours and the tail's corner and is no input of the layout. It still goes
// through changed() because a relayout ends in the repaint that is needed; the same holds for
// setIsLastInRun().
void BubbleFace::setIsMine(bool mine) {
    if (mine == m_isMine) return;
    m_isMine = mine;
    changed();
}

void BubbleFace::setIsLastInRun(bool last) {
    if (last == m_isLastInRun) return;
    m_isLastInRun = last;
    changed();
}

void BubbleFace::setSenderName(const QString& given) {
    // Cleaned before the comparison, so names that differ only in direction controls count as
    // equal and cause no new layout.
    const QString name = withoutDirectionControls(given);
    if (name == m_senderName) return;
    m_senderName = name;
    changed();
}

void BubbleFace::setMaxWidth(qreal width) {
    if (width == m_maxWidth) return;
    m_maxWidth = width;
    changed();
}

void BubbleFace::setMediaWidth(qreal width) {
    if (width == m_mediaWidth) return;
    m_mediaWidth = width;
    changed();
}

// The slot's items can take their width from innerWidth, which depends on maxWidth alone. Their
// size can therefore come back here without changing innerWidth and starting a loop.
void BubbleFace::setSlotSize(const QSizeF& size) {
    if (size == m_slotSize) return;
    m_slotSize = size;
    changed();
}

// Only the mouse handlers read this, so no layout or repaint follows.
void BubbleFace::setMenuEnabled(bool enabled) {
    if (enabled == m_menuEnabled) return;
    m_menuEnabled = enabled;
    emit inputsChanged();
}

// Inputs change one after another (all of them when a list row is reused for another
// message): the face is laid out once they are all set, at the latest before the next frame.
void BubbleFace::changed() {
    emit inputsChanged();
    // Inputs set while the item is being created need no request of their own: componentComplete()
    // lays them out together.
    if (!isComponentComplete()) return;
    m_pending = true;
    polish();
}

void BubbleFace::componentComplete() {
    PaintedPicture::componentComplete();
    // Laid out at once instead of at the next polish, so the implicit size is known as soon as the
    // item is complete.
    relayout();
}

void BubbleFace::updatePolish() {
    // A polish can come for other reasons than a changed input; without the flag each of those
    // would cost a full layout.
    if (m_pending) relayout();
}

void BubbleFace::relayout() {
    // Cleared first, so that an input set by a handler of laidOut() marks a new layout as pending
    // instead of being lost.
    m_pending = false;
    // m_state is a QPointer and turns null by itself when the state is destroyed, hence this check
    // and the one in paint().
    if (!m_state) return;
    BubbleLayoutInputs in;
    in.values = m_state->values();
    in.replyAuthor = m_state->replyAuthor();
    in.replyText = m_state->replyText();
    in.senderName = m_senderName;
    in.maxWidth = m_maxWidth;
    in.mediaWidth = m_mediaWidth;
    in.slot = m_slotSize;
    in.accent = m_colors.primary;
    m_layout = layOutBubble(in);
    // One pixel more for the shadow under the box.
    setImplicitSize(m_layout.box.width(), m_layout.box.height() + 1);
    placeMarks();
    update();
    // Sent last: handlers that read slotRect, mediaRect or boxHeight find the new layout, with the
    // size and the marks already matching it.
    emit laidOut();
}

// Every mark is placed on each layout, the absent parts too; otherwise a reused row would keep
// marks of its previous message. The marks get the full text even where the drawn line is cut with
// an ellipsis.
void BubbleFace::placeMarks() {
    Marks& m = *m_marks;
    const BubbleLayout& l = m_layout;
    const auto line = [](BubbleMark& mark, const BubbleLayout::Line& part) {
        mark.place(part.shown, part.rect, part.text);
    };
    line(m.senderName, l.senderName);
    m.forward.place(l.forward, l.forwardBox);
    line(m.forwardSender, l.forwardSender);
    m.reply.place(l.reply, l.replyBox);
    line(m.replyAuthor, l.replyAuthor);
    line(m.replyLine, l.replyLine);
    // The same laid out text goes to one of two marks: `text` in a plain bubble, `caption` under a
    // picture. l.text is null in a bubble without text, so it is tested before each use.
    const bool text = l.text && !l.media;
    m.text.place(text, l.textRect, text ? l.text->text() : QString());
    m.text.describe(text && l.text->hasLinks(), text ? l.text->lineCount() : 0);
    m.caption.place(l.text && l.media, l.textRect, l.text ? l.text->text() : QString());
    line(m.deleted, l.deleted);
    m.placeholder.place(l.placeholder, l.placeholderIcon.united(l.placeholderWord.rect),
                        l.placeholderWord.text);
    m.mediaBox.place(l.media, l.mediaBox);
    m.pill.place(!l.pill.isEmpty(), l.pill);
    line(m.edited, l.meta.edited);
    line(m.time, l.meta.time);
    // The status mark's key follows the status. With no status it falls back to "sent" and the
    // next call places it as not shown.
    m.status.rename(l.meta.statusKey.isEmpty() ? QStringLiteral("sent") : l.meta.statusKey);
    m.status.place(!l.meta.statusKey.isEmpty(), l.meta.status, l.meta.statusIcon);
    line(m.count, l.meta.count);
}

void BubbleFace::paint(QPainter* painter) {
    if (!m_state) return;
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const BubbleLayout& l = m_layout;
    const BubbleFonts& f = BubbleFonts::get();
    // The box starts at the item's origin and is one pixel shorter than the item; the shadow falls
    // into that last row.
    const QRectF box(QPointF(0, 0), l.box);
    const QColor textColor = m_isMine ? m_chatTheme.outgoingText : m_chatTheme.incomingText;

    // One soft shadow, a darker copy one pixel below.
    p.setPen(Qt::NoPen);
    // Painted first, since everything after it lies on the box. The tail belongs to the last
    // bubble of a run, on the right for one's own messages.
    paintBubbleBox(p, box, m_isLastInRun, m_isMine,
                   m_isMine ? m_chatTheme.outgoingBubble : m_chatTheme.incomingBubble,
                   m_colors.dark ? QColor(0, 0, 0, 0x33) : QColor(0, 0, 0, 0x1F),
                   l.media ? l.mediaBox : QRectF());

    paintHeader(p, textColor);
    if (l.text) {
        p.setPen(textColor);
        l.text->draw(p, l.textRect.topLeft());
    }
    drawLine(p, l.deleted, f.italicBody, withAlpha(textColor, 0.70));
    if (l.placeholder) {
        drawIcon(p, l.placeholderIcon, m_state->placeholderIcon(), 20, textColor);
        drawLine(p, l.placeholderWord, f.body, textColor);
    }
    if (!l.pill.isEmpty()) {
        p.setPen(Qt::NoPen);
        // Drawn before paintMeta(), whose row lies on it. Half the height as radius gives round
        // ends: 11 for a pill 22 high.
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawRoundedRect(l.pill, l.pill.height() / 2, l.pill.height() / 2);
    }
    paintMeta(p, textColor);
}

// Reads m_state without a check; paint() has already returned when it is null.
void BubbleFace::paintHeader(QPainter& p, const QColor& textColor) const {
    const BubbleLayout& l = m_layout;
    const BubbleFonts& f = BubbleFonts::get();
    if (l.senderName.shown) {
        // The colour is picked by the sender's id, so it does not depend on how the name is
        // written.
        const QString senderId = m_state->message().message().senderId;
        drawLine(p, l.senderName, f.semibold12, avatarColor(senderId, m_colors));
    }
    if (l.forward) {
        drawQuoteBox(p, l.forwardBox, textColor, 0.10);
        drawIcon(p, l.forwardIcon, QStringLiteral("forward"), 13, withAlpha(textColor, 0.85));
        drawLine(p, l.forwardCaption, f.caption11, withAlpha(textColor, 0.70));
        drawLine(p, l.forwardSender, f.semibold12, textColor);
    }
    if (l.reply) {
        drawQuoteBox(p, l.replyBox, textColor, 0.12);
        drawLine(p, l.replyAuthor, f.semibold12, textColor);
        drawLine(p, l.replyLine, f.line12, withAlpha(textColor, 0.85));
    }
}

// Over a picture the row stands on the dark pill, so it turns white whatever the theme. The time,
// the edited mark, the count and the "views" icon share one colour; "sent" and "pending" take
// metaColor.
void BubbleFace::paintMeta(QPainter& p, const QColor& textColor) const {
    const BubbleLayout::Meta& m = m_layout.meta;
    const BubbleFonts& f = BubbleFonts::get();
    const QColor rowColor = m.onMedia ? QColor(Qt::white) : withAlpha(textColor, 0.70);
    const QColor metaColor = m.onMedia ? withAlpha(Qt::white, 0.70) : m_chatTheme.metaText;
    const QColor readColor = m.onMedia ? QColor(Qt::white) : m_chatTheme.readTick;
    drawLine(p, m.edited, f.italicMeta, rowColor);
    drawLine(p, m.time, f.meta, rowColor);
    const QColor statusColor = m.statusKey == QLatin1String("failed")  ? kFailedRed
                               : m.statusKey == QLatin1String("read")  ? readColor
                               : m.statusKey == QLatin1String("views") ? rowColor
                                                                       : metaColor;
    drawIcon(p, m.status, m.statusIcon, m.statusSize, statusColor);
    drawLine(p, m.count, f.meta, rowColor);
}

// Takes a point in the item's coordinates. Press, release and hover all ask here, so the hand
// cursor shows exactly where a tap would work. Text without a link or mention under the point
// gives the `none` target.
BubbleFace::Target BubbleFace::targetAt(QPointF point) const {
    const BubbleLayout& l = m_layout;
    if (l.senderName.shown && l.senderName.rect.contains(point)) return {Target::senderName};
    if (l.reply && l.replyBox.contains(point)) return {Target::reply};
    if (l.text && l.textRect.contains(point)) {
        // The text counts from its own corner: with textRect at (12, 8), a point at (20, 15) is
        // looked up at (8, 7). A negative token means plain text.
        const qsizetype token = l.text->activeTokenAt(point - l.textRect.topLeft());
        if (token >= 0) return {Target::link, token};
    }
    return {};
}

void BubbleFace::activate(const Target& target) {
    switch (target.kind) {
        case Target::none:
            break;
        case Target::senderName:
            emit profileRequested();
            break;
        case Target::reply:
            emit replyTapped();
            break;
        case Target::link: {
            if (!m_layout.text) break;
            // The state that opens links and mentions, with this engine's services.
            if (!m_textState)
                m_textState = new MessageTextState(ScreenServices::forObject(this),
                                                   ChatsProviders::forObject(this), this);
            // The token is an index into this text, so the text must be set before activate(); a
            // reused row may have left another message's text there.
            m_textState->setText(m_layout.text->text());
            m_textState->activate(QString::number(target.token), window() ? window()->width() : 0);
            break;
        }
    }
}

void BubbleFace::mousePressEvent(QMouseEvent* event) {
    m_pressed = {};
    if (event->button() == Qt::RightButton) {
        if (!m_menuEnabled) {
            event->ignore();
            return;
        }
        // The menu opens on the press, in window coordinates, and leaves m_pressed empty so the
        // release does nothing more.
        emit menuRequested(mapToScene(event->position()));
        return;
    }
    // A picture takes its own taps (the media views lie under the face).
    if (m_layout.media && m_layout.mediaBox.contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressed = targetAt(event->position());
    // A press on nothing that reacts goes on to the list, unless a double click may follow.
    if (m_pressed.kind == Target::none && !m_menuEnabled) event->ignore();
}

// A tap counts only when press and release hit the same target. Token and kind are both compared,
// so sliding from one link to another opens neither.
void BubbleFace::mouseReleaseEvent(QMouseEvent* event) {
    const Target pressed = m_pressed;
    // Cleared before activate() runs, so handlers of its signals find no press left over.
    m_pressed = {};
    if (event->button() == Qt::LeftButton && pressed.kind != Target::none &&
        targetAt(event->position()) == pressed)
        activate(pressed);
}

void BubbleFace::mouseDoubleClickEvent(QMouseEvent* event) {
    // Forgets the press, so the release that ends the double click does not activate a target once
    // more.
    m_pressed = {};
    if (event->button() == Qt::LeftButton && m_menuEnabled && m_state && m_state->quickReacts()) {
        emit quickReactRequested();
        return;
    }
    event->ignore();
}

void BubbleFace::hoverEnterEvent(QHoverEvent* event) {
    if (!m_hovered) {
        m_hovered = true;
        emit hoveredChanged();
    }
    // Sets the cursor for the entry point right away, without waiting for the pointer to move.
    hoverMoveEvent(event);
}

void BubbleFace::hoverMoveEvent(QHoverEvent* event) {
    // The pointer turns into a hand over what a tap opens.
    const bool reacts = targetAt(event->position()).kind != Target::none;
    if (reacts)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void BubbleFace::hoverLeaveEvent(QHoverEvent*) {
    unsetCursor();
    if (m_hovered) {
        m_hovered = false;
        emit hoveredChanged();
    }
}

}  // namespace veltro
