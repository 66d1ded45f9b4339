#include "main/main.h"

#include "core/async/start_detached.h"
#include "core/push/push_service.h"
#include "core/theme/app_fonts.h"
#include "core/ui/screen_composition.h"
#include "platform/plugin_registry.h"
#include "platform/settings_preferences.h"
#include "platform/url_opener.h"
#include "platform/window_control.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace veltro {

namespace {
Q_LOGGING_CATEGORY(lcStartup, "veltro.startup")

const QString kStartMinimizedFlag = QStringLiteral("--start-minimized");
const QUrl kRootScreen(QStringLiteral("qrc:/Veltro/main/Root.qml"));

void prepareWindow(platform::WindowControl& window, bool startMinimized) {
    window.ensureInitialized();
    window.waitUntilReadyToShow([&window, startMinimized] {
        if (startMinimized) return;
        window.show();
        window.focus();
    });
}

// What the screens reach. The session's controllers join here once start-up builds them; until
// then the router keeps the splash screen.
void installScreens(const EngineHost& host) {
    loadAppFonts();
    static platform::SettingsPreferences preferences;
    ScreenComposition::Inputs inputs;
    inputs.preferences = &preferences;
    inputs.urlOpener = host.plugins ? host.plugins->get<platform::UrlOpener>().get() : nullptr;
    auto* screens = new ScreenComposition(inputs, host.engine);
    screens->install(*host.engine);
}

void startScreens(const EngineHost& host) {
    installScreens(host);
    QQmlComponent component(host.engine, kRootScreen);
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) throw std::runtime_error(component.errorString().toStdString());
    root->setParent(host.window->contentItem());
    root->setParentItem(host.window->contentItem());
}

QCoro::Task<void> bootstrap(EngineHost host) {
    const bool startMinimized = host.arguments.contains(kStartMinimizedFlag);
    try {
        auto window = host.plugins->get<platform::WindowControl>();
        if (!window) throw std::runtime_error("no window plug-in registered");
        prepareWindow(*window, startMinimized);
    } catch (const std::exception& e) {
        qCDebug(lcStartup).noquote() << QStringLiteral("windowManager init failed: ") + QString::fromUtf8(e.what());
    }
    co_await initFirebase();
    startScreens(host);
}
}  // namespace

void main(const EngineHost& host) { startDetached(bootstrap(host)); }

}  // namespace veltro

extern "C" Q_DECL_EXPORT void veltro_app_start(veltro::EngineHost* host) { veltro::main(*host); }
