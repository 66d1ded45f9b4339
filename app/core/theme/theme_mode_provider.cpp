#include "core/theme/theme_mode_provider.h"

namespace veltro {

ThemeModeNotifier::ThemeModeNotifier(platform::Preferences* preferences, ThemeMode initial,
                                     QObject* parent)
    : QObject(parent), m_preferences(preferences), m_mode(initial) {}

void ThemeModeNotifier::set(ThemeMode mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    emit modeChanged(mode);
    if (!m_preferences) return;
    try {
        writeThemeValue(*m_preferences, themeModeText(mode));
    } catch (const std::exception&) {
        // The choice holds for this run; the next start falls back to what was stored.
    }
}

}  // namespace veltro
