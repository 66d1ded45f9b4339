#pragma once

#include "core/theme/color_scheme.h"

#include <QColor>
#include <QString>

namespace veltro {

// The settings of the composer's emoji panel, in the colours of the current scheme. Top to
// bottom the panel holds the category bar, the emoji grid and the search bar.
struct EmojiConfig {
    int height = 256;
    int columns = 8;
    int emojiSize = 28;
    int spacing = 0;
    QColor background;
    int recentsLimit = 28;
    QString noRecentsText = QStringLiteral("Нет недавних");
    int noRecentsPixelSize = 20;
    QColor noRecentsColor = QColor::fromRgbF(0, 0, 0, 0.26f);
    int categoryBarHeight = 46;
    QColor categoryBarBackground;
    bool opensOnRecents = true;
    QColor indicatorColor;
    QColor selectedIconColor;
    QColor backspaceColor;
    QColor iconColor;
    int categorySwitchMs = 300;
    bool skinTones = true;
    bool bottomActionBar = false;
    QColor searchBackground;
    QString searchHint = QStringLiteral("Поиск");
    QString locale = QStringLiteral("en");
    bool platformCompatibleOnly = true;
};

inline EmojiConfig emojiConfig(const ColorScheme& scheme) {
    EmojiConfig config;
    config.background = scheme.surface;
    config.categoryBarBackground = scheme.surface;
    config.indicatorColor = scheme.primary;
    config.selectedIconColor = scheme.primary;
    config.backspaceColor = scheme.primary;
    config.iconColor = scheme.onSurfaceVariant;
    config.searchBackground = scheme.surface;
    return config;
}

}  // namespace veltro
