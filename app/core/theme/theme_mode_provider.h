#pragma once

#include "core/theme/theme_store_io.h"

#include <QObject>

namespace veltro {

// The user's choice of look (system, light or dark), remembered under "theme_mode".
class ThemeModeNotifier : public QObject {
    Q_OBJECT
public:
    // Starts with `initial` (start-up passes loadThemeMode()). `preferences` may be null.
    explicit ThemeModeNotifier(platform::Preferences* preferences,
                               ThemeMode initial = ThemeMode::System, QObject* parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    // A different mode is published at once and then stored; a failure to store is ignored.
    void set(ThemeMode mode);

signals:
    void modeChanged(veltro::ThemeMode mode);

private:
    platform::Preferences* m_preferences;
    ThemeMode m_mode;
};

}  // namespace veltro
