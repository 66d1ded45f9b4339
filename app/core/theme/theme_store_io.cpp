/*
 * Translates the theme mode to and from the text kept in the preferences. themeModeText and
 * loadThemeMode must agree on the words, or a saved choice would load as system.
 */
#include "core/theme/theme_store_io.h"

namespace veltro {

QString themeModeText(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::Light:
            return QStringLiteral("light");
        case ThemeMode::Dark:
            return QStringLiteral("dark");
        case ThemeMode::System:
            // Falls through to the shared return, which also serves values outside the enum.
            break;
    }
    return QStringLiteral("system");
}

std::optional<QString> readThemeValue(const platform::Preferences& preferences) {
    return preferences.getString(QString::fromLatin1(kThemeModeKey));
}

void writeThemeValue(platform::Preferences& preferences, const QString& text) {
    preferences.setString(QString::fromLatin1(kThemeModeKey), text);
}

ThemeMode loadThemeMode(const platform::Preferences* preferences) {
    if (!preferences) return ThemeMode::System;
    const auto text = readThemeValue(*preferences);
    // An empty optional equals no text, so an absent entry passes both comparisons and ends as
    // system.
    if (text == QLatin1String("light")) return ThemeMode::Light;
    if (text == QLatin1String("dark")) return ThemeMode::Dark;
    return ThemeMode::System;
}

}  // namespace veltro
