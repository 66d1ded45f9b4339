#pragma once

#include "features/conversation/ui/text/message_tokens.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace veltro {

// A message text broken into lines once for a width (`LaidOutText`), as the bubble draws it:
// plain text whatever it holds, wrapped at word boundaries (anywhere in a word too long for a
// line), line breaks kept, links underlined and mentions in semibold, both in the accent colour,
// from our own tokenizer. A list scrolls the same messages again and again, so layouts are kept
// (`laidOutText`) rather than made anew for every bubble that shows them.
class LaidOutText {
public:
    LaidOutText(const QString& text, const QFont& font, qreal maxWidth, const QColor& accent);

    const QString& text() const { return m_text; }
    // Its longest line when that fits the width it was laid out for, else that width.
    QSizeF size() const { return m_size; }
    int lineCount() const { return m_layout.lineCount(); }
    bool hasLinks() const { return m_hasLinks; }
    const QList<TextToken>& tokens() const { return m_tokens; }

    // Draws the text with its top-left corner at `origin`, in the painter's pen where no link or
    // mention colours it.
    void draw(QPainter& painter, QPointF origin) const;
    // The index in tokens() of the link or mention under `point` (relative to the text's
    // top-left corner), or -1.
    qsizetype activeTokenAt(QPointF point) const;

private:
    struct Range {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype token = 0;
    };

    QString m_text;
    QTextLayout m_layout;
    QList<TextToken> m_tokens;
    QList<Range> m_active;
    bool m_hasLinks = false;
    QSizeF m_size;
};

// The layout of `text` for these inputs, from the cache of recent ones when it is there.
std::shared_ptr<const LaidOutText> laidOutText(const QString& text, const QFont& font,
                                               qreal maxWidth, const QColor& accent);

}  // namespace veltro
