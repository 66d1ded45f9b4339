/*
 * Builds the light and the dark look from the same seed colour and font, each once on first use,
 * and hands out copies.
 */
#include "core/theme/app_theme.h"

namespace veltro {

AppTheme AppTheme::light() {
    static const AppTheme theme{ColorScheme::fromSeed(QColor::fromRgba(ColorScheme::kSeed), false),
                                kFontFamily, ChatTheme::light()};
    return theme;
}

AppTheme AppTheme::dark() {
    static const AppTheme theme{ColorScheme::fromSeed(QColor::fromRgba(ColorScheme::kSeed), true),
                                kFontFamily, ChatTheme::dark()};
    return theme;
}

}  // namespace veltro
