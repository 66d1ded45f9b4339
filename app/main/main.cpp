#include "main/main.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/push/push_service.h"
#include "core/router/routes.h"
#include "core/security/local_auth_biometric.h"
#include "main/app_context.h"
#include "main/app_root.h"
#include "main/screen_composition.h"
#include "main/startup_values.h"
#include "main/startup_warmup.h"
#include "main/startup_window.h"
#include "platform/biometrics.h"
#include "platform/plugin_registry.h"
#include "platform/secure_storage.h"
#include "platform/settings_preferences.h"
#include "platform/window_control.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace veltro {

namespace {
const QString kStartMinimizedFlag = QStringLiteral("--start-minimized");
const QUrl kRootScreen(QStringLiteral("qrc:/Veltro/Main/Root.qml"));

// The running application, owned by the engine: the root screen and its state go before the
// services they reach.
class RunningApp : public QObject {
public:
    RunningApp(std::unique_ptr<AppContext> context, const EngineHost& host,
               QQmlComponent& rootScreen)
        : QObject(host.engine), m_context(std::move(context)) {
        m_rootItem = qobject_cast<QQuickItem*>(rootScreen.create());
        if (!m_rootItem) throw std::runtime_error(rootScreen.errorString().toStdString());
        m_rootItem->setParent(host.window->contentItem());
        m_rootItem->setParentItem(host.window->contentItem());
        m_root = std::make_unique<AppRoot>(*m_context, m_rootItem);
    }
    ~RunningApp() override {
        m_root.reset();
        delete m_rootItem.data();
    }

private:
    std::unique_ptr<AppContext> m_context;
    QPointer<QQuickItem> m_rootItem;
    std::unique_ptr<AppRoot> m_root;
};

// The root screen's types (Qt Quick's and ours) load on the engine's loader thread from here on,
// while start-up waits for the keyring and the store.
QQmlComponent* startLoadingRootScreen(QQmlEngine& engine) {
    ScreenComposition::prepareEngine(engine);
    return new QQmlComponent(&engine, kRootScreen, QQmlComponent::Asynchronous, &engine);
}

// So do the screens the router lands on first (the splash screen, the chat shell and its empty
// page): their compiled types stay in the engine's cache, and the router's loaders find them
// there instead of loading them on the main thread. Kept for as long as the engine.
void startLoadingFirstScreens(QQmlEngine& engine) {
    const QUrl screens[] = {matchRoute(QStringLiteral("/splash"))->screen, shellScreen(),
                            matchRoute(QStringLiteral("/chats"))->screen};
    for (const QUrl& screen : screens)
        new QQmlComponent(&engine, screen, QQmlComponent::Asynchronous, &engine);
}

QCoro::Task<void> bootstrap(EngineHost host) {
    const bool startMinimized = host.arguments.contains(kStartMinimizedFlag);
    auto window = host.plugins ? host.plugins->get<platform::WindowControl>() : nullptr;
    auto preferences = std::make_shared<platform::SettingsPreferences>();
    if (host.window) paintStoredThemeBackground(*host.window, preferences.get());
    try {
        if (!window) throw std::runtime_error("no window plug-in registered");
        prepareWindow(*window, startMinimized);
    } catch (const std::exception& e) {
        qCDebug(lcStartup).noquote()
            << QStringLiteral("windowManager init failed: ") + QString::fromUtf8(e.what());
    }
    co_await initFirebase();

    QCoro::Task<void> warmup = warmUpForFirstScreens(host.window, host.appFonts);
    QPointer<QQmlComponent> rootScreen = startLoadingRootScreen(*host.engine);
    startLoadingFirstScreens(*host.engine);
    StartupSources sources;
    sources.secureStorage = host.plugins ? host.plugins->get<platform::SecureStorage>() : nullptr;
    sources.preferences = preferences.get();
    sources.biometrics = std::make_shared<LocalAuthBiometric>(
        host.plugins ? host.plugins->get<platform::Biometrics>() : nullptr);
    StartupValues values = co_await prepareStartupValues(sources);

    co_await std::move(warmup);
    if (!rootScreen) co_return;  // the engine went while start-up waited
    // The services are made while the root screen may still be loading.
    auto context = std::make_unique<AppContext>(
        std::move(values), AppContext::Platform{host.plugins, std::move(preferences), host.engine});
    if (rootScreen->isLoading()) co_await qCoro(rootScreen.data(), &QQmlComponent::statusChanged);
    if (!rootScreen) co_return;
    new RunningApp(std::move(context), host, *rootScreen);
    delete rootScreen.data();
}
}  // namespace

void main(const EngineHost& host) {
    startDetached(bootstrap(host));
}

}  // namespace veltro

extern "C" Q_DECL_EXPORT void veltro_app_start(veltro::EngineHost* host) {
    veltro::main(*host);
}
