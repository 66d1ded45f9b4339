#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace veltro {

// What a piece of a message text is: plain text, a web address or an @-mention.
enum class TokenKind { plain, link, mention };

// One piece of a message text. For a link `text` is the address as opened (without the closing
// punctuation that followed it); for a mention it is the whole "@name".
struct TextToken {
    TokenKind kind = TokenKind::plain;
    QString text;
    friend bool operator==(const TextToken&, const TextToken&) = default;
};

// Splits a message text into plain, link and mention pieces, left to right; concatenated, their
// texts give the text back. Only lower-case "http://" and "https://" addresses are links; a
// mention is "@" and 2 to 32 Latin letters, digits or underscores, not glued to a word before it
// (so an e-mail address holds none).
QList<TextToken> tokenizeMessageText(const QString& text);

// Whether any piece is a link or a mention.
bool hasActiveTokens(const QList<TextToken>& tokens);

// The pieces as one rich text whose every character is escaped, so that text looking like markup
// shows as written. Links and mentions are anchors whose target is their index in `tokens`
// (never the address itself: the text decides nothing about what a tap runs); white space and
// line breaks stay as written.
QString richTextOf(const QList<TextToken>& tokens, const QColor& accent);

}  // namespace veltro
