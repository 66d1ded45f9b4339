/*
 * Brings the built services to life around the root screen. The constructor wires the listeners
 * and queues four coroutines for the window, the tray, the session and the update check; they
 * start once control is back in the event loop. Each catches and logs its own failure, so one
 * failed step leaves the others running. After that the object works from signals: session changes
 * drive push and the desktop notifier, lifecycle changes drive the app lock and the socket. The
 * context has to outlive this object, since the destructor still reaches the plug-ins through it.
 */
#include "main/app_root.h"

#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/desktop/desktop_notifier.h"
#include "core/desktop/tray_controller.h"
#include "core/desktop/window_controller.h"
#include "core/logging/log_categories.h"
#include "core/push/push_service.h"
#include "core/security/app_lock_controller.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "core/update/pending_update.h"
#include "core/update/update_host.h"
#include "core/update/update_service.h"
#include "core/ws/ws_client.h"
#include "features/auth/auth_controller.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"
#include "main/app_context.h"
#include "main/app_lifecycle.h"
#include "main/screen_composition.h"
#include "main/toolkit_texts.h"
#include "platform/plugin_registry.h"
#include "platform/tray_control.h"
#include "platform/url_opener.h"
#include "platform/window_control.h"

#include <QDebug>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace veltro {

namespace {
const QLocale kSupportedLocale(QLocale::English, QLocale::UnitedStates);

// The text of the error is joined straight onto `step`, so each caller ends its step with ": ".
void logFailure(const char* step, std::exception_ptr error) {
    qCDebug(lcRoot).noquote() << QString::fromUtf8(step) + describeException(error);
}

// Runs `task` once the current step of the event loop has ended.
void queue(QObject* owner, std::function<QCoro::Task<void>()> task) {
    // With `owner` as the timer's context, a task still waiting is dropped when the owner is
    // destroyed. The callables passed in are plain lambdas that return a member coroutine's task,
    // so no coroutine depends on their captures once the timer has fired.
    QTimer::singleShot(0, owner, [task = std::move(task)] { startDetached(task()); });
}
}  // namespace

AppRoot::AppRoot(AppContext& context, QQuickItem* rootItem, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_lifecycle(new AppLifecycle(this)),
      m_window(context.windowController()),
      m_tray(context.trayController()),
      m_notifier(context.desktopNotifier()) {
    // The screens' texts are Russian literals without translation; numbers and dates follow the
    // one supported locale, whatever the system's is. The toolkit's own texts (its file chooser)
    // are Russian, as the screens are.
    QLocale::setDefault(kSupportedLocale);
    if (QQmlEngine* engine = qmlEngine(rootItem)) engine->setUiLanguage(kSupportedLocale.name());
    installToolkitTexts(this);
    auto* plugins = m_context.plugins();
    auto windowPlugin = plugins ? plugins->get<platform::WindowControl>() : nullptr;
    // The lifecycle listens from here on, whether or not the window controller starts later;
    // locking and reconnecting don't depend on startWindowController succeeding.
    if (windowPlugin) windowPlugin->addListener(m_lifecycle);
    connect(m_lifecycle, &AppLifecycle::backgrounded, this, &AppRoot::onBackground);
    connect(m_lifecycle, &AppLifecycle::resumed, this, &AppRoot::onResumed);
    // Screens that care (the connection banner) hear it through their services.
    connect(m_lifecycle, &AppLifecycle::resumed, &m_context.screens().services(),
            &ScreenServices::appResumed);

    // Nothing queued here runs before the constructor returns, so the stateChanged connection made
    // further down is in place when bootstrapAuth begins.
    queue(this, [this] { return startWindowController(); });
    queue(this, [this] { return startTrayController(); });
    if (m_window && m_notifier) {
        // The hook can run long after this point; the guarded pointer turns it into a no-op if the
        // notifier is gone by then.
        QPointer<DesktopNotifier> notifier = m_notifier;
        m_window->setFirstHideHook([notifier] {
            if (notifier) notifier->showTrayHint();
        });
    }
    queue(this, [this] { return bootstrapAuth(); });
    queue(this, [this] { return checkForUpdate(); });

    auto& screens = m_context.screens();
    m_updateHost = new UpdateHost(m_context.pendingUpdate(), rootItem,
                                  screens.services().urlOpener(), &screens.messages(), this);

    connect(&m_context.auth(), &AuthController::stateChanged, this, &AppRoot::onAuthState);
    // A new session's service replaces the one the notifier listened to.
    connect(&m_context.chats(), &ChatsProviders::syncServiceChanged, this, [this] {
        if (m_context.auth().state().isAuthenticated()) startDesktopNotifier();
    });
    // The signal reports later changes only, so a session that is already signed in is handled by
    // hand.
    if (m_context.auth().state().isAuthenticated()) onAuthState(m_context.auth().state());
}

// Takes back just the registrations that were made, as the two flags record. The lifecycle is a
// child object, deleted after this body, so its pointer is still valid here.
AppRoot::~AppRoot() {
    auto* plugins = m_context.plugins();
    if (auto windowPlugin = plugins ? plugins->get<platform::WindowControl>() : nullptr) {
        windowPlugin->removeListener(m_lifecycle);
        if (m_windowListening && m_window) windowPlugin->removeListener(m_window);
    }
    if (m_tray) {
        if (m_trayListening) {
            // No null check on `plugins` is needed: m_trayListening becomes true only after
            // startTrayController has used the same registry.
            if (auto trayPlugin = plugins->get<platform::TrayControl>())
                trayPlugin->removeListener(m_tray);
        }
        m_tray->dispose();
    }
    if (m_notifier) m_notifier->dispose();
}

QCoro::Task<void> AppRoot::startWindowController() {
    std::exception_ptr failure;
    try {
        if (!m_window) throw std::runtime_error("no window plug-in registered");
        co_await m_window->start();
        // Registered after start() has finished, so the controller hears no window events before
        // that. The flag is set last: a throw on the way leaves it false, and the destructor then
        // skips the removal.
        m_context.plugins()->get<platform::WindowControl>()->addListener(m_window);
        m_windowListening = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logFailure("windowController init failed: ", failure);
}

QCoro::Task<void> AppRoot::startTrayController() {
    std::exception_ptr failure;
    try {
        if (!m_tray) throw std::runtime_error("no tray plug-in registered");
        co_await m_tray->init();
        m_context.plugins()->get<platform::TrayControl>()->addListener(m_tray);
        m_trayListening = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logFailure("trayController init failed: ", failure);
}

// The outcome is not returned here; it arrives through stateChanged and is handled in onAuthState.
QCoro::Task<void> AppRoot::bootstrapAuth() {
    std::exception_ptr failure;
    try {
        co_await m_context.auth().bootstrap();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logFailure("auth bootstrap failed: ", failure);
}

QCoro::Task<void> AppRoot::checkForUpdate() {
    std::exception_ptr failure;
    try {
        UpdateStatus status = co_await m_context.updateService().check();
        // Any other status leaves the pending update as it was.
        if (auto* available = std::get_if<UpdateAvailable>(&status))
            m_context.pendingUpdate().set(*available);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logFailure("update check failed: ", failure);
}

// A state that is neither signed in nor signed out changes nothing. Push starts and stops
// detached, so the notifier is set up without waiting for it.
void AppRoot::onAuthState(const AuthState& state) {
    PushService& push = m_context.pushService();
    if (state.isAuthenticated()) {
        startDetached(push.start());
        startDesktopNotifier();
    } else if (state.isUnauthenticated()) {
        startDetached(push.stop());
    }
}

void AppRoot::startDesktopNotifier() {
    if (!m_notifier) return;
    try {
        // This call may build and start the service, as the context makes it on first use. A null
        // result is thrown so that it ends in the same log line as a failing init.
        SyncService* sync = m_context.syncService();
        if (!sync) throw std::runtime_error("no synchronisation service for the signed-in user");
        m_notifier->init(sync, &SyncService::newForeignMessage);
    } catch (...) {
        logFailure("desktopNotifier init failed: ", std::current_exception());
    }
}

// Runs once per trip to the background: minimising and then hiding the window emits a single
// `backgrounded`, so lock() is called once. Errors are caught here because an exception must not
// leave a slot.
void AppRoot::onBackground() {
    try {
        m_context.appLock().lock();
    } catch (...) {
        logFailure("appLock.lock on background failed: ", std::current_exception());
    }
}

// Connected before ScreenServices::appResumed, so the reconnect is requested before the screens
// hear of the return.
void AppRoot::onResumed() {
    try {
        m_context.wsClient().reconnectNow();
    } catch (...) {
        logFailure("reconnectNow on resume failed: ", std::current_exception());
    }
}

}  // namespace veltro
