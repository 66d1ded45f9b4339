/*
 * Assembles the objects the screens share, in order of dependency: theme, messages, router,
 * registration state, and last the ScreenServices that bundles them for QML. All of them are
 * children of the composition and go with it. Session and lock stay outside and are reached
 * through guarded pointers.
 */
#include "main/screen_composition.h"

#include "core/router/app_router.h"
#include "core/security/app_lock_controller.h"
#include "core/theme/glyph_rendering.h"
#include "core/theme/system_color_scheme.h"
#include "core/theme/theme_controller.h"
#include "core/ui/transient_messages.h"
#include "features/auth/auth_controller.h"
#include "features/auth/ui/registration_controller.h"

#include <QPointer>
#include <QQmlEngine>

namespace veltro {

// A variable that is set but empty counts as unset.
QUrl ScreenComposition::defaultSiteOrigin() {
    const QString fromEnvironment = qEnvironmentVariable("VELTRO_SITE_ORIGIN");
    return QUrl(fromEnvironment.isEmpty() ? QStringLiteral("https://veltro.example")
                                          : fromEnvironment);
}

namespace {
// An explicit mode wins over the stored one; if reading the store throws, the desktop's preference
// decides.
ThemeMode initialThemeMode(const ScreenComposition::Inputs& in) {
    if (in.themeMode) return *in.themeMode;
    try {
        return loadThemeMode(in.preferences);
    } catch (const std::exception&) {
        return ThemeMode::System;
    }
}
}  // namespace

ScreenComposition::ScreenComposition(Inputs in, QObject* parent) : QObject(parent) {
    m_themeMode = new ThemeModeNotifier(in.preferences, initialThemeMode(in), this);
    if (in.askDesktopColorScheme)
        m_systemScheme = new SystemColorScheme(QDBusConnection::sessionBus(), this);
    m_theme = new ThemeController(m_themeMode, m_systemScheme,
                                  ThemeController::Settings{in.themeAnimation}, this);
    // Asked only after the theme controller exists, so the answer cannot come before it.
    if (m_systemScheme) m_systemScheme->query();
    m_messages = new TransientMessages(in.messageDuration, in.progressMessageDuration, this);

    // The router asks for both states through these callbacks instead of keeping a copy. Without a
    // controller, or once it is destroyed, they answer `loading` and `unlocked`.
    QPointer<AuthController> auth = in.auth;
    QPointer<AppLockController> lock = in.appLock;
    m_router = new Router([auth] { return auth ? auth->state() : AuthState::loading(); },
                          [lock] { return lock ? lock->state() : AppLockState::unlocked; },
                          QStringLiteral("/splash"), this);
    if (auth) connect(auth, &AuthController::stateChanged, m_router, &Router::refresh);
    if (lock) connect(lock, &AppLockController::stateChanged, m_router, &Router::refresh);

    m_registration = new RegistrationController(in.authApi, this);
    // A default-constructed Inputs holds an empty QUrl, which is invalid, so defaultSiteOrigin()
    // is used.
    m_services =
        new ScreenServices({m_theme, m_router, m_messages, in.urlOpener,
                            in.siteOrigin.isValid() ? in.siteOrigin : defaultSiteOrigin(), in.auth,
                            in.appLock, in.authApi, m_registration, in.mapSources},
                           this);
}

ScreenComposition::~ScreenComposition() = default;

// Static because start-up calls it before a composition exists; install then runs it again, so its
// steps must bear repeating.
void ScreenComposition::prepareEngine(QQmlEngine& engine) {
    // Each module's qmldir lies in the resources under qrc:/Veltro (qrc:/Veltro/Core for
    // Veltro.Core); without this path `import Veltro.Core` finds only the C++ types and none of the
    // QML files.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Before the first text of our screens is laid out on this thread.
    useUndarkenedOutlineFonts();
}

// The services handed over belong to this object, so it has to outlive the screens that use them.
void ScreenComposition::install(QQmlEngine& engine) {
    prepareEngine(engine);
    ScreenServices::install(engine, *m_services);
}

}  // namespace veltro
