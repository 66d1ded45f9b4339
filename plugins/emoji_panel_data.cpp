/*
 * Turns the emoji test text into categories in a single pass over its lines. A group heading opens
 * a category, a fully-qualified line adds an emoji to the newest one, and a line with a skin tone
 * is attached to an emoji already read, found through a key that leaves the tones out. The order
 * of the lines therefore matters.
 */
#include "emoji_panel_data.h"

#include <QFile>
#include <QHash>

#include <algorithm>

#include <vector>

namespace veltro::plugins {

namespace {

constexpr char32_t kFirstSkinTone = 0x1F3FB;
constexpr char32_t kLastSkinTone = 0x1F3FF;
constexpr char32_t kEmojiPresentation = 0xFE0F;

bool isSkinTone(char32_t c) {
    return c >= kFirstSkinTone && c <= kLastSkinTone;
}

// The code points of "1F44B 1F3FB", or nothing when a field is not a valid code point.
std::optional<std::vector<char32_t>> codePoints(QByteArrayView field) {
    std::vector<char32_t> out;
    for (const QByteArrayView part :
         QByteArray::fromRawData(field.data(), field.size()).split(' ')) {
        if (part.isEmpty()) continue;
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // Surrogates and values above 0x10FFFF are not characters, so one such part, for example
        // "D800", rejects the whole field.
        if (!ok || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        out.push_back(char32_t(value));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// The name in "😀 E1.0 grinning face": what follows the glyph and the version.
QString nameOf(QByteArrayView comment) {
    QByteArrayView rest = comment.trimmed();
    const qsizetype glyphEnd = rest.indexOf(' ');
    if (glyphEnd < 0) return {};
    rest = rest.sliced(glyphEnd).trimmed();
    // A digit must follow the E, so a name that merely begins with that letter is kept whole when
    // no version precedes it.
    if (rest.size() > 1 && rest[0] == 'E' && rest[1] >= '0' && rest[1] <= '9') {
        const qsizetype versionEnd = rest.indexOf(' ');
        rest = versionEnd < 0 ? QByteArrayView() : rest.sliced(versionEnd).trimmed();
    }
    return QString::fromUtf8(rest);
}

// A sequence without its tones and presentation selectors: toned forms and their emoji share it.
QString toneFreeKey(const std::vector<char32_t>& points) {
    QString key;
    for (const char32_t c : points) {
        // For example, "261D FE0F" and its toned form "261D 1F3FB" both give the key 261D; keeping
        // the selector would make them differ.
        if (isSkinTone(c) || c == kEmojiPresentation) continue;
        key.append(QString::fromUcs4(&c, 1));
    }
    return key;
}

// Indexes rather than pointers, because appending to the lists can move their elements. A category
// of -1 means no emoji yet.
struct Position {
    qsizetype category = -1;
    qsizetype entry = -1;
};

}  // namespace

QList<platform::EmojiCategory> parseEmojiTestData(QByteArrayView text) {
    QList<platform::EmojiCategory> categories;
    QHash<QString, Position> emojiByKey;
    Position lastEmoji;
    const QByteArrayView groupHeading("# group:");
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // A last line without a newline is still read; `start` then passes the end and stops the
        // loop.
        if (end < 0) end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.startsWith(groupHeading)) {
            categories.append({QString::fromUtf8(line.sliced(groupHeading.size()).trimmed()), {}});
            // Keeps a toned line at the top of a group from falling back to the last emoji of the
            // group before.
            lastEmoji = {};
            continue;
        }
        // Lines ahead of the first heading are dropped too, so categories.last() below has an
        // element.
        if (line.isEmpty() || line.startsWith('#') || categories.isEmpty()) continue;
        const qsizetype semicolon = line.indexOf(';');
        const qsizetype hash = line.indexOf('#');
        // Also catches a missing '#', since -1 is less than any semicolon position.
        if (semicolon < 0 || hash < semicolon) continue;
        if (line.sliced(semicolon + 1, hash - semicolon - 1).trimmed() !=
            QByteArrayView("fully-qualified"))
            continue;
        const auto points = codePoints(line.first(semicolon));
        if (!points) continue;
        const QString emojiText = QString::fromUcs4(points->data(), qsizetype(points->size()));
        const QString key = toneFreeKey(*points);
        const bool toned = std::any_of(points->begin(), points->end(), isSkinTone);
        if (toned) {
            // Forms with two tones ("handshake: light skin tone, dark skin tone") are built of
            // other characters than their emoji; they follow it in the data.
            const Position base = emojiByKey.value(key, lastEmoji);
            if (base.category < 0) continue;
            categories[base.category].emoji[base.entry].skinTones.append(emojiText);
            continue;
        }
        platform::EmojiCategory& category = categories.last();
        category.emoji.append({emojiText, nameOf(line.sliced(hash + 1)), {}});
        lastEmoji = {categories.size() - 1, category.emoji.size() - 1};
        emojiByKey.insert(key, lastEmoji);
    }
    // Done only after the loop: removing a category earlier would shift the indexes held in
    // emojiByKey and lastEmoji.
    categories.removeIf([](const platform::EmojiCategory& c) { return c.emoji.isEmpty(); });
    return categories;
}

std::optional<QList<platform::EmojiCategory>> readEmojiTestFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();
    return parseEmojiTestData(text);
}

}  // namespace veltro::plugins
