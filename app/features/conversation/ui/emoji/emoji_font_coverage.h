#pragma once

#include "platform/emoji_panel.h"

#include <QRawFont>
#include <QString>

#include <functional>

namespace veltro {

// The colour emoji font the picker draws with.
inline const QString kEmojiFontFamily = QStringLiteral("Noto Color Emoji");

// Whether a font has a glyph for every character of an emoji but the joiners and selectors
// that only shape it.
class EmojiFontCoverage {
public:
    // The installed colour emoji font; invalid when it is not installed.
    static EmojiFontCoverage colourEmojiFont();
    explicit EmojiFontCoverage(QRawFont font);

    bool isValid() const { return m_font.isValid(); }
    bool draws(const QString& emoji) const;

private:
    QRawFont m_font;
};

// The categories with only the emoji (and tones) `draws` accepts; categories left empty go.
QList<platform::EmojiCategory> drawableOnly(QList<platform::EmojiCategory> categories,
                                            const std::function<bool(const QString&)>& draws);

}  // namespace veltro
