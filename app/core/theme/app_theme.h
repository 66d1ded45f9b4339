#pragma once

#include "core/theme/chat_theme.h"
#include "core/theme/color_scheme.h"

#include <QString>

#include <optional>

namespace veltro {

// One complete look: the colour scheme of a brightness, the font and the chat colours. The
// component shapes (52-pixel buttons with radius 14, filled fields with radius 14 and 16 pixels
// of padding) are drawn by the shared components in core/ui.
struct AppTheme {
    ColorScheme colors;
    QString fontFamily;
    std::optional<ChatTheme> chat;

    static inline const QString kFontFamily = QStringLiteral("Inter");
    // The icons are glyphs of this font, picked by their names (ligatures): Icon.qml.
    static inline const QString kIconFontFamily = QStringLiteral("Material Icons");

    static AppTheme light();
    static AppTheme dark();
};

}  // namespace veltro
