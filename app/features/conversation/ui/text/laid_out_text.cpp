#include "features/conversation/ui/text/laid_out_text.h"

#include <QCache>
#include <QPainter>

#include <cmath>

namespace veltro {

namespace {

// Enough for every bubble of a long scroll back and forth; a layout costs a few kilobytes.
constexpr int kCachedLayouts = 3000;

struct Key {
    QString text;
    QString font;
    qreal maxWidth = 0;
    QRgb accent = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.maxWidth, key.accent);
}

// Lays `layout` out at `width` and gives the width of its longest line and its height.
QSizeF layOut(QTextLayout& layout, qreal width) {
    qreal y = 0;
    qreal longest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        longest = std::max(longest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {std::ceil(longest), std::ceil(y)};
}

}  // namespace

LaidOutText::LaidOutText(const QString& text, const QFont& font, qreal maxWidth,
                         const QColor& accent)
    : m_text(text), m_tokens(tokenizeMessageText(text)) {
    m_hasLinks = hasActiveTokens(m_tokens);
    // A line break of the message is a line break of the layout; the length stays, so the
    // tokens' places stay too.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(shown);
    m_layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(false);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);

    QList<QTextLayout::FormatRange> formats;
    qsizetype at = 0;
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const TextToken& token = m_tokens[i];
        const qsizetype length = token.text.size();
        if (token.kind != TokenKind::plain) {
            QTextCharFormat format;
            format.setForeground(accent);
            if (token.kind == TokenKind::link)
                format.setFontUnderline(true);
            else
                format.setFontWeight(QFont::DemiBold);
            formats.append({int(at), int(length), format});
            m_active.append({at, at + length, i});
        }
        at += length;
    }
    m_layout.setFormats(formats);

    // As wide as its longest line; wrapped only when that is wider than the room there is.
    const QSizeF natural = layOut(m_layout, 1e6);
    m_size = natural.width() <= maxWidth ? natural
                                         : QSizeF(maxWidth, layOut(m_layout, maxWidth).height());
}

void LaidOutText::draw(QPainter& painter, QPointF origin) const {
    m_layout.draw(&painter, origin);
}

qsizetype LaidOutText::activeTokenAt(QPointF point) const {
    if (m_active.isEmpty()) return -1;
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        if (point.y() < line.y() || point.y() >= line.y() + line.height()) continue;
        if (point.x() < 0 || point.x() > line.naturalTextWidth()) return -1;
        const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (const Range& range : m_active) {
            if (at >= range.start && at < range.end) return range.token;
        }
        return -1;
    }
    return -1;
}

std::shared_ptr<const LaidOutText> laidOutText(const QString& text, const QFont& font,
                                               qreal maxWidth, const QColor& accent) {
    // The layouts live on the GUI thread with the items that draw them.
    static QCache<Key, std::shared_ptr<const LaidOutText>> cache(kCachedLayouts);
    Key key{text, font.key(), maxWidth, accent.rgba()};
    if (const auto* found = cache.object(key)) return *found;
    auto made = std::make_shared<const LaidOutText>(text, font, maxWidth, accent);
    cache.insert(std::move(key), new std::shared_ptr<const LaidOutText>(made));
    return made;
}

}  // namespace veltro
