/*
 * Tests whether a font has glyphs for an emoji, one code point at a time, and strips a catalogue
 * of whatever a given predicate refuses. The predicate is passed in, so the filtering does not
 * depend on a font.
 */
#include "features/conversation/ui/emoji/emoji_font_coverage.h"

#include <QFont>

namespace veltro {

EmojiFontCoverage EmojiFontCoverage::colourEmojiFont() {
    // A default-constructed QRawFont is invalid, which makes isValid() false and draws() refuse
    // any emoji.
    QRawFont font = QRawFont::fromFont(QFont(kEmojiFontFamily));
    // Without the family the font database hands out some other font.
    if (font.familyName() != kEmojiFontFamily) font = QRawFont();
    return EmojiFontCoverage(font);
}

EmojiFontCoverage::EmojiFontCoverage(QRawFont font) : m_font(std::move(font)) {}

bool EmojiFontCoverage::draws(const QString& emoji) const {
    if (!m_font.isValid() || emoji.isEmpty()) return false;
    // Many emoji take two UTF-16 units, so the check needs whole code points.
    for (const char32_t c : emoji.toUcs4()) {
        // The zero-width joiner and variation selector 16 need no glyph of their own.
        if (c == 0x200D || c == 0xFE0F) continue;
        if (!m_font.supportsCharacter(c)) return false;
    }
    return true;
}

QList<platform::EmojiCategory> drawableOnly(QList<platform::EmojiCategory> categories,
                                            const std::function<bool(const QString&)>& draws) {
    for (auto& category : categories) {
        category.emoji.removeIf([&](const platform::EmojiEntry& e) { return !draws(e.text); });
        for (auto& emoji : category.emoji)
            emoji.skinTones.removeIf([&](const QString& t) { return !draws(t); });
    }
    // Runs after the loop, because only then is it known which categories have been emptied.
    categories.removeIf([](const platform::EmojiCategory& c) { return c.emoji.isEmpty(); });
    return categories;
}

}  // namespace veltro
