#pragma once

#include "core/data/user.h"
#include "features/conversation/ui/composer/composer_text.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// At most this many members are suggested for a mention.
inline constexpr int kMaxMentionMatches = 6;

// The user name typed after an "@" that starts the text or follows white space and reaches the
// end of `beforeCaret`; none when the text before the caret ends in no such token.
std::optional<QString> mentionToken(const QString& beforeCaret);

// The members, in the chat's order and without `me`, whose user name starts with the token or
// whose display name contains it (both ignoring case); at most kMaxMentionMatches. Empty when
// the text before the caret ends in no token.
QList<User> mentionMatches(const ComposerText& value, const QList<User>& members,
                           const QString& me);

// The text with the token before the caret replaced by "@" + the user name and a blank, the
// caret after the blank; none when there is no token before the caret.
std::optional<ComposerText> applyMention(const ComposerText& value, const QString& username);

// A user's name as the suggestions show it: the name, else the user name.
QString mentionDisplayName(const User& user);

}  // namespace veltro
