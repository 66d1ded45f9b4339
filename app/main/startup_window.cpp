#include "main/startup_window.h"

#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_store_io.h"
#include "platform/window_control.h"

#include <QDebug>
#include <QQuickWindow>

namespace veltro {

namespace {
void logShowFailure() {
    qCDebug(lcStartup).noquote() << QStringLiteral("waitUntilReadyToShow failed: ") +
                                        describeException(std::current_exception());
}
}  // namespace

void prepareWindow(platform::WindowControl& window, bool startMinimized) {
    window.ensureInitialized();
    // A close request becomes an event for the window controller (close to tray).
    window.setPreventClose(true);
    // The wait is not part of the step: it reports its own failure, also when the plug-in
    // fails to take it.
    try {
        window.waitUntilReadyToShow([&window, startMinimized] {
            if (startMinimized) return;
            try {
                window.show();
                window.focus();
            } catch (...) {
                logShowFailure();
            }
        });
    } catch (...) {
        logShowFailure();
    }
}

void paintStoredThemeBackground(QQuickWindow& window, const platform::Preferences* preferences) {
    ThemeMode mode = ThemeMode::System;
    try {
        mode = loadThemeMode(preferences);
    } catch (...) {
        // Unreadable: start-up reports it when it reads the look again.
    }
    const AppTheme theme = mode == ThemeMode::Dark ? AppTheme::dark() : AppTheme::light();
    window.setColor(theme.colors.surface);
}

}  // namespace veltro
