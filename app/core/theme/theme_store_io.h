#pragma once

#include "platform/preferences.h"

#include <QString>

#include <optional>

namespace veltro {

enum class ThemeMode { System, Light, Dark };

inline constexpr const char* kThemeModeKey = "theme_mode";

QString themeModeText(ThemeMode mode);

// The stored "theme_mode" text; none when absent. Store failures pass to the caller.
std::optional<QString> readThemeValue(const platform::Preferences& preferences);
void writeThemeValue(platform::Preferences& preferences, const QString& text);

// "light" and "dark" (exactly) give those modes; anything else or nothing gives system. A store
// failure passes to the caller, which falls back to system with its own debug line.
ThemeMode loadThemeMode(const platform::Preferences* preferences);

}  // namespace veltro
