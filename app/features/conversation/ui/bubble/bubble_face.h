#pragma once

#include "core/theme/chat_theme.h"
#include "core/theme/color_scheme.h"
#include "core/ui/painted_picture.h"
#include "features/conversation/ui/bubble/bubble_layout.h"
#include "features/conversation/ui/bubble/message_bubble_state.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>

#include <memory>

namespace veltro {

class MessageTextState;

// A bubble's box drawn as one picture (`BubbleFace`): the shadow, the box with its tail corner,
// the sender's name, the forwarded label, the reply quote, the text with its links and
// mentions, the deleted text or a kind's neutral placeholder, and the meta row with the edited
// mark, the time, the status and the count (in a pill over a captionless picture); a picture's
// box is left open for the media view under it (`mediaRect`). A list
// scrolls thousands of bubbles and each item of a bubble costs on every move and every new row;
// this one is laid out once per change and redrawn only then. The items of a poll and a link
// preview, a file's row stand in `slotRect`. Each drawn part can be found by its key as a child
// item (a BubbleMark). Taps on the name, the quote and the links, the right click and the double
// click are taken here.
class BubbleFace : public PaintedPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltro::MessageBubbleState* bubbleState READ bubbleState WRITE setBubbleState NOTIFY
                   inputsChanged)
    Q_PROPERTY(veltro::ColorScheme colors READ colors WRITE setColors NOTIFY inputsChanged)
    Q_PROPERTY(veltro::ChatTheme chatTheme READ chatTheme WRITE setChatTheme NOTIFY inputsChanged)
    Q_PROPERTY(bool isMine READ isMine WRITE setIsMine NOTIFY inputsChanged)
    Q_PROPERTY(bool isLastInRun READ isLastInRun WRITE setIsLastInRun NOTIFY inputsChanged)
    // The sender's name as shown above the text, "" for none.
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY inputsChanged)
    Q_PROPERTY(qreal maxWidth READ maxWidth WRITE setMaxWidth NOTIFY inputsChanged)
    Q_PROPERTY(qreal mediaWidth READ mediaWidth WRITE setMediaWidth NOTIFY inputsChanged)
    // What the poll and link preview items under the text take; empty for none.
    Q_PROPERTY(QSizeF slotSize READ slotSize WRITE setSlotSize NOTIFY inputsChanged)
    // A right click opens the menu, a double click reacts (when the message allows it).
    Q_PROPERTY(bool menuEnabled READ menuEnabled WRITE setMenuEnabled NOTIFY inputsChanged)

    Q_PROPERTY(qreal boxHeight READ boxHeight NOTIFY laidOut)
    Q_PROPERTY(QRectF slotRect READ slotRect NOTIFY laidOut)
    // The picture's box of a photo, video or album, where its media view lies (under the face,
    // z below 0, showing through the box left open there); empty for other bubbles.
    Q_PROPERTY(QRectF mediaRect READ mediaRect NOTIFY laidOut)
    // Room for the poll and link preview items.
    Q_PROPERTY(qreal innerWidth READ innerWidth NOTIFY inputsChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
public:
    explicit BubbleFace(QQuickItem* parent = nullptr);
    ~BubbleFace() override;

    MessageBubbleState* bubbleState() const { return m_state; }
    void setBubbleState(MessageBubbleState* state);
    ColorScheme colors() const { return m_colors; }
    void setColors(const ColorScheme& colors);
    ChatTheme chatTheme() const { return m_chatTheme; }
    void setChatTheme(const ChatTheme& theme);
    bool isMine() const { return m_isMine; }
    void setIsMine(bool mine);
    bool isLastInRun() const { return m_isLastInRun; }
    void setIsLastInRun(bool last);
    QString senderName() const { return m_senderName; }
    void setSenderName(const QString& name);
    qreal maxWidth() const { return m_maxWidth; }
    void setMaxWidth(qreal width);
    qreal mediaWidth() const { return m_mediaWidth; }
    void setMediaWidth(qreal width);
    QSizeF slotSize() const { return m_slotSize; }
    void setSlotSize(const QSizeF& size);
    bool menuEnabled() const { return m_menuEnabled; }
    void setMenuEnabled(bool enabled);

    qreal boxHeight() const { return m_layout.box.height(); }
    QRectF slotRect() const { return m_layout.slot; }
    QRectF mediaRect() const { return m_layout.media ? m_layout.mediaBox : QRectF(); }
    qreal innerWidth() const { return std::max<qreal>(0, m_maxWidth - 24); }
    bool hovered() const { return m_hovered; }

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void laidOut();
    void hoveredChanged();
    // A right click, at this point of the window.
    void menuRequested(QPointF position);
    void quickReactRequested();
    void profileRequested();
    void replyTapped();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    struct Marks;
    // What a point of the box leads to when tapped.
    struct Target {
        enum Kind { none, senderName, reply, link } kind = none;
        qsizetype token = -1;  // the link or mention, in the text's tokens
        friend bool operator==(const Target&, const Target&) = default;
    };

    void changed();
    void relayout();
    void placeMarks();
    Target targetAt(QPointF point) const;
    void activate(const Target& target);
    void paintHeader(QPainter& p, const QColor& textColor) const;
    void paintMeta(QPainter& p, const QColor& textColor) const;

    QPointer<MessageBubbleState> m_state;
    QMetaObject::Connection m_valuesChanged;
    ColorScheme m_colors;
    ChatTheme m_chatTheme;
    bool m_isMine = false;
    bool m_isLastInRun = true;
    QString m_senderName;
    qreal m_maxWidth = 0;
    qreal m_mediaWidth = 0;
    QSizeF m_slotSize;
    bool m_menuEnabled = false;
    bool m_hovered = false;
    bool m_pending = false;  // a relayout is asked for

    BubbleLayout m_layout;
    Target m_pressed;
    std::unique_ptr<Marks> m_marks;
    MessageTextState* m_textState = nullptr;  // made on the first tap on a link or mention
};

}  // namespace veltro
