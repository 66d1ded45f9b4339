/*
 * Cuts a message text into tokens with one regular expression and turns such tokens into rich
 * text. The tokenizer walks the matches from left to right, and `end` marks how far the text has
 * been handed out, so whatever lies between matches becomes plain text and no character is lost.
 * The rich text names each anchor by its token's index, which ties it to the very list it was made
 * from.
 */
#include "features/conversation/ui/text/message_tokens.h"

#include <QRegularExpression>

namespace veltro {

namespace {

// Group 1 is a link and group 2 a mention; the tokenizer relies on these numbers. As matches don't
// overlap, an "@" inside an address stays part of the link.
const QRegularExpression& tokenPattern() {
    // Unicode white space ends an address too, as it does in every text the user sees.
    static const QRegularExpression pattern(
        QStringLiteral("(https?://[^\\s<>\"]+)|(@[A-Za-z0-9_]{2,32})"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Punctuation that closes a sentence or a bracket around an address rather than belonging to it.
const QRegularExpression& closingPunctuation() {
    static const QRegularExpression pattern(QStringLiteral("[.,;:!?)\\]}'\"]+$"));
    return pattern;
}

// "@" counts as well, so "@@anna" holds no mention.
bool isNameCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'@';
}

// Joins neighbouring plain pieces, so that two plain tokens never stand side by side, and drops
// empty ones.
void appendPlain(QList<TextToken>& tokens, const QString& text) {
    if (text.isEmpty()) return;
    if (!tokens.isEmpty() && tokens.last().kind == TokenKind::plain) {
        tokens.last().text += text;
    } else {
        tokens.append({TokenKind::plain, text});
    }
}

}  // namespace

QList<TextToken> tokenizeMessageText(const QString& text) {
    QList<TextToken> tokens;
    qsizetype end = 0;
    auto matches = tokenPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = match.capturedStart();
        const bool isLink = match.capturedLength(1) > 0;
        if (!isLink && start > 0 && isNameCharacter(text.at(start - 1))) continue;
        appendPlain(tokens, text.mid(end, start - end));
        if (isLink) {
            const QString address = match.captured(1);
            const QRegularExpressionMatch tail = closingPunctuation().match(address);
            const qsizetype kept = tail.hasMatch() ? tail.capturedStart() : address.size();
            tokens.append({TokenKind::link, address.left(kept)});
            appendPlain(tokens, address.mid(kept));
        } else {
            tokens.append({TokenKind::mention, match.captured(2)});
        }
        end = match.capturedEnd();
    }
    appendPlain(tokens, text.mid(end));
    return tokens;
}

bool hasActiveTokens(const QList<TextToken>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const TextToken& t) { return t.kind != TokenKind::plain; });
}

// The index counts plain tokens too: for a plain piece followed by a link the href is "1". HexRgb
// leaves out the accent's alpha.
QString richTextOf(const QList<TextToken>& tokens, const QColor& accent) {
    const QString colour = accent.name(QColor::HexRgb);
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TextToken& token = tokens[i];
        const QString escaped = token.text.toHtmlEscaped();
        // A new token kind needs a case here, or its text would be missing from the result.
        switch (token.kind) {
            case TokenKind::plain:
                html += escaped;
                break;
            case TokenKind::link:
                html += QStringLiteral("<a href=\"") + QString::number(i) +
                        QStringLiteral("\" style=\"color: ") + colour +
                        QStringLiteral("; text-decoration: underline\">") + escaped +
                        QStringLiteral("</a>");
                break;
            case TokenKind::mention:
                html += QStringLiteral("<a href=\"") + QString::number(i) +
                        QStringLiteral("\" style=\"color: ") + colour +
                        QStringLiteral("; text-decoration: none; font-weight: 600\">") + escaped +
                        QStringLiteral("</a>");
                break;
        }
    }
    html += QStringLiteral("</span>");
    return html;
}

}  // namespace veltro
