#pragma once

#include "core/session/auth_state.h"

#include <QCoro/QCoroTask>
#include <QObject>

class QQuickItem;

namespace veltro {

class AppContext;
class AppLifecycle;
class DesktopNotifier;
class TrayController;
class UpdateHost;
class WindowController;

// The root of the running application: starts the desktop services, the session and the update
// check once the first screen exists, follows the lifecycle (background engages the app lock,
// coming back reconnects the socket at once) and sign-in (push and the desktop notifier).
class AppRoot : public QObject {
    Q_OBJECT
public:
    AppRoot(AppContext& context, QQuickItem* rootItem, QObject* parent = nullptr);
    ~AppRoot() override;

private:
    QCoro::Task<void> startWindowController();
    QCoro::Task<void> startTrayController();
    QCoro::Task<void> bootstrapAuth();
    QCoro::Task<void> checkForUpdate();
    void onAuthState(const AuthState& state);
    void startDesktopNotifier();
    void onBackground();
    void onResumed();

    AppContext& m_context;
    AppLifecycle* m_lifecycle;
    WindowController* m_window;
    TrayController* m_tray;
    DesktopNotifier* m_notifier;
    UpdateHost* m_updateHost;
    bool m_windowListening = false;
    bool m_trayListening = false;
};

}  // namespace veltro
