#pragma once

#include "core/config/map_sources.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace veltro {

class AppLockController;
class AuthApi;
class AuthController;
class RegistrationController;
class Router;
class ThemeController;
class TransientMessages;

namespace platform {
class UrlOpener;
}

// What the screens of one QML engine reach (QML singleton `Services`): the router, the theme,
// the bottom message bar and the session's controllers. The composition that builds them
// installs one per engine before the first screen loads; nothing here is owned.
class ScreenServices : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Services)
    QML_SINGLETON
    Q_MOC_INCLUDE("core/router/app_router.h")
    Q_MOC_INCLUDE("core/ui/transient_messages.h")
    Q_PROPERTY(veltro::Router* router READ router CONSTANT)
    Q_PROPERTY(veltro::TransientMessages* messages READ messages CONSTANT)
public:
    struct Members {
        ThemeController* theme = nullptr;
        Router* router = nullptr;
        TransientMessages* messages = nullptr;
        platform::UrlOpener* urlOpener = nullptr;
        // The product's public web site (terms and privacy pages).
        QUrl siteOrigin;
        AuthController* auth = nullptr;
        AppLockController* appLock = nullptr;
        std::shared_ptr<AuthApi> authApi;
        RegistrationController* registration = nullptr;
        // The location bubble's tile server and web map.
        MapSources mapSources;
    };

    explicit ScreenServices(Members members, QObject* parent = nullptr);

    // Makes `services` the one of `engine` until either is destroyed.
    static void install(QQmlEngine& engine, ScreenServices& services);
    // The services installed for the engine; fails (std::logic_error) when none is.
    static ScreenServices& of(QQmlEngine* engine);
    // The services of the engine that created `object`; null outside QML or when none is installed.
    static ScreenServices* forObject(const QObject* object);
    static ScreenServices* create(QQmlEngine* engine, QJSEngine*);

    ThemeController* theme() const { return m.theme; }
    Router* router() const { return m.router; }
    TransientMessages* messages() const { return m.messages; }
    platform::UrlOpener* urlOpener() const { return m.urlOpener; }
    QUrl siteOrigin() const { return m.siteOrigin; }
    AuthController* auth() const { return m.auth; }
    AppLockController* appLock() const { return m.appLock; }
    std::shared_ptr<AuthApi> authApi() const { return m.authApi; }
    RegistrationController* registration() const { return m.registration; }
    const MapSources& mapSources() const { return m.mapSources; }

    // Opens an address of the product's site in the browser; a failure is shown in the bottom bar.
    Q_INVOKABLE void openSitePage(const QString& path) const;

signals:
    // The application came back to the foreground (its window shown or restored again); the
    // composition root forwards it from the window's lifecycle.
    void appResumed();

private:
    Members m;
};

}  // namespace veltro
