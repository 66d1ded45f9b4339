#include "features/chats/ui/list/chat_tile_face.h"

#include "core/theme/app_theme.h"
#include "core/ui/avatar_palette.h"
#include "features/chats/ui/list/chat_tile_state.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace veltro {

namespace {

const QColor kOnlineGreen(0x43, 0xA0, 0x47);
constexpr qreal kOnlineDot = 14;
constexpr qreal kTextsTop = 14;
constexpr qreal kTextsLeft = 76;  // the avatar box, then 12 pixels
constexpr qreal kSideMargin = 12;

QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false) {
    QFont font(AppTheme::kFontFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QFont iconFont(qreal size) {
    QFont font(AppTheme::kIconFontFamily);
    font.setPixelSize(int(size));
    return font;
}

// Made once: every row draws with the same few fonts.
struct Fonts {
    QFont title = textFont(15, QFont::DemiBold);
    QFont line = textFont(14);
    QFont typing = textFont(14, QFont::Normal, true);
    QFont time = textFont(12);
    QFont count = textFont(12, QFont::DemiBold);
    QFont initials = textFont(int(ChatTileFace::kAvatarRadius * 0.7), QFont::DemiBold);
    QFontMetricsF titleMetrics{title}, lineMetrics{line}, typingMetrics{typing}, timeMetrics{time},
        countMetrics{count};
};

const Fonts& fonts() {
    static const Fonts f;
    return f;
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

struct ChatTileFace::Marks {
    explicit Marks(QObject* face)
        : savedAvatar(QStringLiteral("saved_avatar"), face),
          onlineDot(QStringLiteral("online_dot"), face),
          channelMarker(QStringLiteral("channel_marker"), face),
          title(QStringLiteral("tile_title"), face),
          mutedMarker(QStringLiteral("muted_marker"), face),
          line(QStringLiteral("chat_preview"), face),
          tick(QStringLiteral("list_tick_sent"), face),
          time(QStringLiteral("tile_time"), face),
          unreadBadge(QStringLiteral("unread_badge"), face),
          unreadCount(QStringLiteral("unread_count"), face),
          pinnedMarker(QStringLiteral("pinned_marker"), face) {}

    TileMark savedAvatar, onlineDot, channelMarker, title, mutedMarker, line, tick, time,
        unreadBadge, unreadCount, pinnedMarker;
    // The last line in its two parts: the lead ("Вы: ", "Черновик: ") and the body.
    TileMark::Look lead, body;
    bool typing = false;
};

void ChatTileFace::prepareFonts() {
    const Fonts& f = fonts();
    const QString sample = QStringLiteral("0");
    for (const QFontMetricsF* metrics :
         {&f.titleMetrics, &f.lineMetrics, &f.typingMetrics, &f.timeMetrics, &f.countMetrics})
        metrics->horizontalAdvance(sample);
    QFontMetricsF(f.initials).horizontalAdvance(sample);
}

ChatTileFace::ChatTileFace(QQuickItem* parent)
    : PaintedPicture(parent), m_marks(std::make_unique<Marks>(this)) {
    setImplicitSize(360, kHeight);
}

ChatTileFace::~ChatTileFace() = default;

void ChatTileFace::setTileState(ChatTileState* state) {
    if (state == m_state) return;
    for (auto* connection : {&m_valuesChanged, &m_liveChanged, &m_selectedChanged})
        disconnect(*connection);
    m_state = state;
    if (state) {
        m_valuesChanged =
            connect(state, &ChatTileState::valuesChanged, this, &ChatTileFace::relayout);
        m_liveChanged = connect(state, &ChatTileState::liveChanged, this, &ChatTileFace::relayout);
        m_selectedChanged =
            connect(state, &ChatTileState::selectedChanged, this, &ChatTileFace::relayout);
    }
    emit inputsChanged();
    relayout();
}

void ChatTileFace::setColors(const ColorScheme& colors) {
    m_colors = colors;
    emit inputsChanged();
    relayout();
}

void ChatTileFace::setChatTheme(const ChatTheme& theme) {
    m_chatTheme = theme;
    emit inputsChanged();
    relayout();
}

void ChatTileFace::setPictureShown(bool shown) {
    if (shown == m_pictureShown) return;
    m_pictureShown = shown;
    emit inputsChanged();
    relayout();
}

void ChatTileFace::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    PaintedPicture::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) relayout();
}

// Places every part as the row's layout has it: the avatar box at the left, the trailing column
// (time line, then the pill or the pin 6 pixels below) at the right, the two text lines between.
void ChatTileFace::relayout() {
    Marks& m = *m_marks;
    if (!m_state) {
        for (TileMark* mark :
             {&m.savedAvatar, &m.onlineDot, &m.channelMarker, &m.title, &m.mutedMarker, &m.line,
              &m.tick, &m.time, &m.unreadBadge, &m.unreadCount, &m.pinnedMarker})
            mark->show({});
        update();
        return;
    }
    const ChatTileValues& values = m_state->values();
    const ChatRecord record = m_state->chat();
    const Chat& chat = record.chat();
    const Fonts& f = fonts();
    const qreal w = width();

    m_background = m_state->selected() ? withAlpha(m_colors.primary, 0.12) : QColor();
    m_avatarColor = values.saved ? m_colors.primary : avatarColor(values.avatarSeed, m_colors);
    m_initials = values.saved ? QString() : initialsOf(values.displayName);
    m.savedAvatar.show({values.saved, {}, m_colors.primary, kAvatarBox});
    m.onlineDot.show({m_state->online(),
                      {},
                      kOnlineGreen,
                      {kAvatarBox.right() - kOnlineDot, kAvatarBox.bottom() - kOnlineDot,
                       kOnlineDot, kOnlineDot}});

    // The trailing column first: the texts take what it leaves.
    const qreal right = w - kSideMargin;
    const QString time = values.hasPreview ? m_state->time() : QString();
    const qreal timeWidth = values.hasPreview ? f.timeMetrics.horizontalAdvance(time) : 0;
    const bool tickShown = values.tick != OwnTick::none;
    const qreal timeLineWidth = timeWidth + (tickShown ? 15 + 2 : 0);
    const QRectF timeRect(right - timeWidth, kTextsTop, timeWidth, 18);
    m.time.show({values.hasPreview, time, m_colors.onSurfaceVariant, timeRect});
    const bool read = values.tick == OwnTick::read;
    m.tick.show(read ? QStringLiteral("list_tick_read") : QStringLiteral("list_tick_sent"),
                {tickShown,
                 read ? QStringLiteral("done_all") : QStringLiteral("done"),
                 read ? m_chatTheme.readTick : m_colors.onSurfaceVariant,
                 {timeRect.left() - 2 - 15, kTextsTop + 1.5, 15, 15}});

    const qreal badgeTop = kTextsTop + (values.hasPreview ? 18 + 6 : 0);
    const bool unread = chat.unreadCount > 0;
    const QString count = unread ? QString::number(chat.unreadCount) : QString();
    const qreal pillWidth =
        unread ? std::max<qreal>(20, f.countMetrics.horizontalAdvance(count) + 12) : 0;
    const QRectF pill(right - pillWidth, badgeTop, pillWidth, 20);
    m.unreadBadge.show(
        {unread, count, chat.muted ? m_colors.onSurfaceVariant : m_colors.primary, pill});
    m.unreadCount.show({unread, count, m_colors.onPrimary, pill});
    const bool pinShown = !unread && chat.pinned;
    m.pinnedMarker.show({pinShown,
                         QStringLiteral("push_pin"),
                         m_colors.onSurfaceVariant,
                         {right - 16, badgeTop, 16, 16}});
    const qreal badgeWidth = unread ? pillWidth : pinShown ? 16 : 0;
    const qreal trailingLeft = right - std::max(values.hasPreview ? timeLineWidth : 0, badgeWidth);

    // The title line: megaphone, name cut to fit, crossed-out bell.
    const qreal textsWidth = std::max<qreal>(0, trailingLeft - 8 - kTextsLeft);
    m.channelMarker.show({values.channel,
                          QStringLiteral("campaign"),
                          m_colors.onSurfaceVariant,
                          {kTextsLeft, kTextsTop + 2, 16, 16}});
    const qreal titleX = kTextsLeft + (values.channel ? 20 : 0);
    const qreal titleRoom = kTextsLeft + textsWidth - titleX - (chat.muted ? 19 : 0);
    const qreal titleWidth = std::max<qreal>(
        0, std::min(f.titleMetrics.horizontalAdvance(values.displayName), titleRoom));
    m.title.show(
        {true, values.displayName, m_colors.onSurface, {titleX, kTextsTop, titleWidth, 20}});
    m.mutedMarker.show({chat.muted,
                        QStringLiteral("notifications_off"),
                        m_colors.onSurfaceVariant,
                        {titleX + titleWidth + 4, kTextsTop + 2.5, 15, 15}});

    // The last line: typing, else the draft, else the sender prefix and the preview word.
    const QString kind = m_state->lineKind();
    m.typing = kind == QLatin1String("typing");
    const bool draft = kind == QLatin1String("draft");
    const auto [leadText, bodyText] = m_state->lastLine();
    const QRectF lineRect(kTextsLeft, kTextsTop + 24, textsWidth, 20);
    const qreal leadWidth = std::min(f.lineMetrics.horizontalAdvance(leadText), textsWidth * 0.6);
    m.lead = {!leadText.isEmpty(), leadText, draft ? m_colors.error : m_colors.onSurface,
              lineRect.adjusted(0, 0, leadWidth - lineRect.width(), 0)};
    const QColor bodyColor = m.typing ? m_colors.primary : m_colors.onSurfaceVariant;
    m.body = {true, bodyText, bodyColor, lineRect.adjusted(leadWidth, 0, 0, 0)};
    m.line.show(m.typing ? QStringLiteral("typing_indicator")
                : draft  ? QStringLiteral("draft_label")
                         : QStringLiteral("chat_preview"),
                {true, leadText + bodyText, bodyColor, lineRect});
    update();
}

void ChatTileFace::drawIcon(QPainter& painter, const TileMark& mark, qreal size) {
    if (!mark.isVisible()) return;
    painter.setFont(iconFont(size));
    painter.setPen(mark.color());
    painter.drawText(mark.rect(), Qt::AlignCenter, mark.text());
}

// One line of text at the left of its box, centred in its height, cut with an ellipsis.
void ChatTileFace::drawText(QPainter& painter, const TileMark::Look& look, const QFont& font) {
    if (!look.visible || look.rect.width() <= 0) return;
    painter.setFont(font);
    painter.setPen(look.color);
    const QString shown =
        QFontMetricsF(font).elidedText(look.text, Qt::ElideRight, look.rect.width());
    painter.drawText(look.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void ChatTileFace::paint(QPainter* painter) {
    if (!m_state) return;
    const Marks& m = *m_marks;
    const Fonts& f = fonts();
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (m_background.isValid()) {
        QPainterPath area;
        area.addRect(boundingRect());
        // A picture avatar lies under this item: its circle stays clear.
        if (m_pictureShown) area.addEllipse(kAvatarBox);
        p.fillPath(area, m_background);
    }
    if (!m_pictureShown) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_avatarColor);
        p.drawEllipse(kAvatarBox);
        if (m.savedAvatar.isVisible()) {
            p.setFont(iconFont(kAvatarRadius));
            p.setPen(m_colors.onPrimary);
            p.drawText(kAvatarBox, Qt::AlignCenter, QStringLiteral("bookmark"));
        } else {
            p.setFont(f.initials);
            p.setPen(Qt::white);
            p.drawText(kAvatarBox, Qt::AlignCenter, m_initials);
        }
    }
    if (m.onlineDot.isVisible()) {
        p.setPen(QPen(m_colors.surface, 2));
        p.setBrush(m.onlineDot.color());
        p.drawEllipse(m.onlineDot.rect().adjusted(1, 1, -1, -1));  // the ring inside the 14 pixels
    }

    drawIcon(p, m.channelMarker, 16);
    drawText(p, m.title.look(), f.title);
    drawIcon(p, m.mutedMarker, 15);
    drawText(p, m.lead, f.line);
    drawText(p, m.body, m.typing ? f.typing : f.line);

    drawIcon(p, m.tick, 15);
    drawText(p, m.time.look(), f.time);
    if (m.unreadBadge.isVisible()) {
        const QRectF pill = m.unreadBadge.rect();
        p.setPen(Qt::NoPen);
        p.setBrush(m.unreadBadge.color());
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setFont(f.count);
        p.setPen(m.unreadCount.color());
        p.drawText(pill, Qt::AlignCenter, m.unreadCount.text());
    }
    drawIcon(p, m.pinnedMarker, 16);
}

}  // namespace veltro
