#pragma once

#include "main/startup_values.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QQmlEngine;

namespace veltro {

class ApiClient;
class AppLockController;
class AuthApi;
class AuthController;
class AutostartPrefNotifier;
class ChatsProviders;
class CloseToTrayPrefNotifier;
class DesktopNotifier;
class DndPrefNotifier;
class MediaProviders;
class PendingUpdate;
class PushService;
class ScreenComposition;
class SettingsServices;
class SyncService;
class TrayController;
class TrayManagerHost;
class UpdateService;
class WindowController;
class WsClient;

namespace platform {
class AppVersionInfo;
class PluginRegistry;
class Preferences;
}  // namespace platform

// The composition root: every process-wide service, built once from what start-up prepared and
// the registered plug-ins, and kept for the life of the process. Screens and the root reach the
// services through it; nothing else constructs them.
class AppContext : public QObject {
    Q_OBJECT
public:
    struct Platform {
        platform::PluginRegistry* plugins = nullptr;
        std::shared_ptr<platform::Preferences> preferences;
        QQmlEngine* engine = nullptr;
    };

    AppContext(StartupValues values, Platform platform, QObject* parent = nullptr);
    ~AppContext() override;

    platform::Preferences& preferences() { return *m_preferences; }
    std::shared_ptr<TokenStorage> tokenStorage() { return m_values.tokenStorage; }
    LocalStore& localStore() { return *m_values.localStore; }
    ApiClient& apiClient() { return *m_apiClient; }
    WsClient& wsClient() { return *m_ws; }
    ChatsProviders& chats() { return *m_chats; }
    MediaProviders& media() { return *m_media; }
    AuthController& auth() { return *m_auth; }
    AppLockController& appLock() { return *m_appLock; }
    CloseToTrayPrefNotifier& closeToTray() { return *m_closeToTray; }
    DndPrefNotifier& doNotDisturb() { return *m_dnd; }
    AutostartPrefNotifier& autostart() { return *m_autostart; }
    // Null when no window plug-in is registered (the window then stays as the runner made it).
    WindowController* windowController() { return m_window.get(); }
    TrayController* trayController() { return m_tray; }
    DesktopNotifier* desktopNotifier() { return m_notifier; }
    UpdateService& updateService() { return *m_updates; }
    PendingUpdate& pendingUpdate() { return *m_pendingUpdate; }
    PushService& pushService() { return *m_push; }
    ScreenComposition& screens() { return *m_screens; }
    // The synchronisation service of the signed-in user, built and started on first use; null
    // while nobody is signed in.
    SyncService* syncService();
    platform::PluginRegistry* plugins() { return m_plugins; }
    bool appLockInitiallyEnabled() const { return m_values.appLockEnabled; }

private:
    void buildDesktop();
    void buildSettingsScreens(QQmlEngine* engine);
    QCoro::Task<void> clearLocalData();
    // Shows what start-up and the services have to tell the user in the bottom bar.
    void tellTheUser();

    StartupValues m_values;
    platform::PluginRegistry* m_plugins;
    std::shared_ptr<platform::Preferences> m_preferences;
    std::unique_ptr<platform::AppVersionInfo> m_version;
    std::shared_ptr<ApiClient> m_apiClient;
    std::shared_ptr<WsClient> m_ws;
    std::shared_ptr<AuthApi> m_authApi;
    AuthController* m_auth = nullptr;
    MediaProviders* m_media = nullptr;
    ChatsProviders* m_chats = nullptr;
    AppLockController* m_appLock = nullptr;
    CloseToTrayPrefNotifier* m_closeToTray = nullptr;
    DndPrefNotifier* m_dnd = nullptr;
    AutostartPrefNotifier* m_autostart = nullptr;
    std::unique_ptr<WindowController> m_window;
    std::unique_ptr<TrayManagerHost> m_trayHost;
    TrayController* m_tray = nullptr;
    DesktopNotifier* m_notifier = nullptr;
    QNetworkAccessManager* m_updateHttp = nullptr;
    std::unique_ptr<UpdateService> m_updates;
    PendingUpdate* m_pendingUpdate = nullptr;
    std::unique_ptr<PushService> m_push;
    ScreenComposition* m_screens = nullptr;
    SettingsServices* m_settingsScreens = nullptr;
};

}  // namespace veltro
