/*
 * Recognises an "@" token that ends at the caret, lists the members it matches and replaces it by
 * a picked user name. Matching and replacing both run mentionToken on the text left of the caret,
 * so a pick is accepted under the same condition that brings up suggestions.
 */
#include "features/conversation/ui/composer/mention_rules.h"

#include <QRegularExpression>

namespace veltro {

namespace {
// The pattern is compiled on the first call and shared by later ones.
const QRegularExpression& mentionTokenRe() {
    // White space in the Unicode sense (a no-break space counts); the name itself is ASCII only.
    static const QRegularExpression re(QStringLiteral("(?:^|\\s)@([A-Za-z0-9_]*)$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}
}  // namespace

std::optional<QString> mentionToken(const QString& beforeCaret) {
    const QRegularExpressionMatch match = mentionTokenRe().match(beforeCaret);
    // "$" would also match before a final line break; the token must end the text itself.
    if (!match.hasMatch() || match.capturedEnd(0) != beforeCaret.size()) return std::nullopt;
    // A lone "@" yields an empty string, which is a token, unlike nullopt.
    return match.captured(1);
}

QString mentionDisplayName(const User& user) {
    return user.name.isEmpty() ? user.username : user.name;
}

QList<User> mentionMatches(const ComposerText& value, const QList<User>& members,
                           const QString& me) {
    if (members.isEmpty()) return {};
    const std::optional<QString> token = mentionToken(value.text.left(value.caret()));
    if (!token) return {};
    // An empty token is a prefix of any user name, so typing just "@" suggests the first members
    // other than `me`.
    const QString wanted = token->toLower();
    QList<User> matches;
    for (const User& member : members) {
        if (member.id == me) continue;
        if (member.username.toLower().startsWith(wanted) ||
            mentionDisplayName(member).toLower().contains(wanted)) {
            matches.append(member);
            // Checked right after an append, so the list stops exactly at the limit.
            if (matches.size() == kMaxMentionMatches) break;
        }
    }
    return matches;
}

std::optional<ComposerText> applyMention(const ComposerText& value, const QString& username) {
    const int caret = value.caret();
    const QString before = value.text.left(caret);
    if (!mentionToken(before)) return std::nullopt;
    // The last "@" is the token's own, since the name after it cannot contain one. For "hi @an"
    // with the caret at 6 and "anna" picked, this builds "hi @anna " and the caret lands at 9.
    const QString inserted = before.left(before.lastIndexOf(QLatin1Char('@'))) + QLatin1Char('@') +
                             username + QLatin1Char(' ');
    const int newCaret = int(inserted.size());
    return ComposerText{inserted + value.text.mid(caret), newCaret, newCaret};
}

}  // namespace veltro
