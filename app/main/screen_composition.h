#pragma once

#include "core/theme/theme_store_io.h"
#include "core/ui/screen_services.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QQmlEngine;

namespace veltro {

class AppLockController;
class AuthApi;
class AuthController;
class RegistrationController;
class Router;
class SystemColorScheme;
class ThemeController;
class ThemeModeNotifier;
class TransientMessages;

namespace platform {
class Preferences;
class UrlOpener;
}  // namespace platform

// Builds what the screens need around the session's controllers and installs it on an engine:
// theme (with the stored mode and the desktop's preference), router (refreshed on every change
// of the authentication or lock state), bottom messages and the registration state.
class ScreenComposition : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        AuthController* auth = nullptr;        // null: the session counts as still loading
        AppLockController* appLock = nullptr;  // null: never locked
        std::shared_ptr<AuthApi> authApi;
        platform::Preferences* preferences = nullptr;
        std::optional<ThemeMode> themeMode;  // none: read from the preferences
        platform::UrlOpener* urlOpener = nullptr;
        QUrl siteOrigin;
        MapSources mapSources;
        bool askDesktopColorScheme = true;
        std::chrono::milliseconds themeAnimation{200};
        std::chrono::milliseconds messageDuration{4000};
        std::chrono::milliseconds progressMessageDuration{1000};
    };

    explicit ScreenComposition(Inputs inputs, QObject* parent = nullptr);
    ~ScreenComposition() override;

    void install(QQmlEngine& engine);
    // What an engine needs before the screens' QML can load in it, and the calling thread before
    // it lays out their text (install does it too).
    static void prepareEngine(QQmlEngine& engine);

    ScreenServices& services() { return *m_services; }
    Router& router() { return *m_router; }
    ThemeModeNotifier& themeMode() { return *m_themeMode; }
    ThemeController& theme() { return *m_theme; }
    TransientMessages& messages() { return *m_messages; }
    RegistrationController& registration() { return *m_registration; }

    // The default origin of the product's public site (terms and privacy pages), or the
    // environment's VELTRO_SITE_ORIGIN.
    static QUrl defaultSiteOrigin();

private:
    ThemeModeNotifier* m_themeMode;
    SystemColorScheme* m_systemScheme = nullptr;
    ThemeController* m_theme;
    TransientMessages* m_messages;
    Router* m_router;
    RegistrationController* m_registration;
    ScreenServices* m_services;
};

}  // namespace veltro
