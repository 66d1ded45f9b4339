/*
 * Gives C++ and QML the same services object, looked up by engine. Install must come before the
 * first lookup through of or create, which throw without it; forObject returns null instead.
 */
#include "core/ui/screen_services.h"

#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/theme/theme_controller.h"
#include "core/ui/engine_scoped.h"
#include "core/ui/open_url_io.h"
#include "core/ui/transient_messages.h"

#include <stdexcept>

namespace veltro {

ScreenServices::ScreenServices(Members members, QObject* parent)
    : QObject(parent), m(std::move(members)) {}

void ScreenServices::install(QQmlEngine& engine, ScreenServices& services) {
    EngineScoped<ScreenServices>::install(engine, services);
}

ScreenServices& ScreenServices::of(QQmlEngine* engine) {
    ScreenServices* found = EngineScoped<ScreenServices>::of(engine);
    if (!found) throw std::logic_error("no screen services installed for this engine");
    return *found;
}

ScreenServices* ScreenServices::forObject(const QObject* object) {
    return EngineScoped<ScreenServices>::forObject(object);
}

ScreenServices* ScreenServices::create(QQmlEngine* engine, QJSEngine*) {
    auto& services = of(engine);
    // QML would otherwise take ownership of the singleton that create returns and delete an object
    // it did not build.
    QJSEngine::setObjectOwnership(&services, QJSEngine::CppOwnership);
    return &services;
}

void ScreenServices::openSitePage(const QString& path) const {
    QUrl url = m.siteOrigin;
    // Replaces any path of the origin. The path needs a leading slash, as a URL with a host is
    // invalid without it, and a "?" in it is encoded as part of the path.
    url.setPath(path);
    // Caught here so that a failure does not leave a method called from QML.
    try {
        openUrl(m.urlOpener, url.toString());
    } catch (const std::exception& e) {
        qCDebug(lcScreens).noquote()
            << QStringLiteral("openUrl failed: ") + QString::fromUtf8(e.what());
        if (m.messages) m.messages->show(QStringLiteral("Не удалось открыть ссылку"));
    }
}

}  // namespace veltro
