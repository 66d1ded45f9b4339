/*
 * Finds emoji by word prefixes, cutting the query and the names into words by the same rule.
 * Nothing is indexed: each search goes through the names of the whole catalogue again.
 */
#include "features/conversation/ui/emoji/emoji_search.h"

#include <QRegularExpression>

namespace veltro {

namespace {
QStringList wordsOf(const QString& text) {
    // Letters and digits of any script form words and the rest separates them: "Thumbs-Up" gives
    // "thumbs" and "up".
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return text.toCaseFolded().split(separators, Qt::SkipEmptyParts);
}

bool matches(const QStringList& nameWords, const QStringList& queryWords) {
    return std::all_of(queryWords.begin(), queryWords.end(), [&](const QString& query) {
        return std::any_of(nameWords.begin(), nameWords.end(),
                           [&](const QString& word) { return word.startsWith(query); });
    });
}
}  // namespace

QList<platform::EmojiEntry> searchEmoji(const QList<platform::EmojiCategory>& categories,
                                        const QString& query) {
    const QStringList queryWords = wordsOf(query);
    QList<platform::EmojiEntry> found;
    // Without this a blank query would match each emoji, because all_of over no words is true.
    if (queryWords.isEmpty()) return found;
    for (const auto& category : categories) {
        for (const auto& emoji : category.emoji) {
            if (matches(wordsOf(emoji.name), queryWords)) found.append(emoji);
        }
    }
    return found;
}

}  // namespace veltro
