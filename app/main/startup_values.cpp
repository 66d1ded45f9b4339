#include "main/startup_values.h"

#include "core/async/uncaught_error.h"
#include "core/desktop/autostart_controller.h"
#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/dnd_pref.h"
#include "core/desktop/launch_at_startup_host.h"
#include "core/logging/log_categories.h"
#include "core/security/app_lock_controller.h"
#include "core/security/secure_app_lock_store.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/storage/token_storage.h"
#include "features/chats/data/local/guarded_local_store.h"
#include "features/chats/data/local/store_factory_io.h"

#include <QDebug>

namespace veltro {

namespace {
const char* const kDamagedDatabaseNotice =
    "Файл с перепиской на этом компьютере был повреждён. Он сохранён отдельно, а чаты загрузятся "
    "с сервера заново";

void logFailure(const char* step) {
    qCDebug(lcStartup).noquote() << QString::fromUtf8(step) + describeException(std::current_exception());
}

template <class T, class Read>
T readOr(const char* failureLine, T fallback, Read read) {
    try {
        return read();
    } catch (...) {
        logFailure(failureLine);
        return fallback;
    }
}
}  // namespace

QCoro::Task<StartupValues> prepareStartupValues(StartupSources sources) {
    StartupValues values;
    const platform::Preferences* preferences = sources.preferences;

    try {
        values.tokenStorage = co_await TokenStorage::create(sources.secureStorage);
    } catch (...) {
        logFailure("TokenStorage.create failed, fallback to in-memory: ");
        values.tokenStorage = std::make_shared<InMemoryTokenStorage>();
    }

    std::unique_ptr<LocalStore> database;
    try {
        if (!sources.openStore) sources.openStore = createPlatformStore;
        std::function<void(const QString&)> movedAside = [&values](const QString&) {
            values.notices << QString::fromUtf8(kDamagedDatabaseNotice);
        };
        QCoro::Task<std::unique_ptr<LocalStore>> opening = sources.openStore(std::move(movedAside));
        database = co_await std::move(opening);
    } catch (...) {
        logFailure("createLocalStore failed, fallback to in-memory: ");
    }
    // Without the database, the store works in memory only.
    auto store = std::make_shared<GuardedLocalStore>(std::move(database));
    co_await store->init();
    values.localStore = store;

    values.themeMode = readOr("loadThemeMode failed, fallback to system: ", ThemeMode::System,
                              [&] { return loadThemeMode(preferences); });
    values.closeToTray = readOr("loadCloseToTrayPref failed, fallback to true: ", true,
                                [&] { return loadCloseToTrayPref(preferences); });
    values.doNotDisturb = readOr("loadDndPref failed, fallback to false: ", false,
                                 [&] { return loadDndPref(preferences); });
    values.trayHintShown = readOr("trayHintShown failed, fallback to false: ", false,
                                  [&] { return trayHintShown(preferences); });

    values.autostartHost = std::make_shared<LaunchAtStartupHost>();
    try {
        values.autostart = co_await resolveAutostartPref(*values.autostartHost, preferences);
    } catch (...) {
        logFailure("resolveAutostartPref failed, fallback to false: ");
    }

    try {
        if (!sources.secureStorage) throw std::runtime_error("no secure storage available");
        SecureAppLockStore lockStore(sources.secureStorage);
        if (sources.biometrics)
            values.appLockEnabled = co_await AppLockController::initiallyEnabled(lockStore, *sources.biometrics);
        else
            values.appLockEnabled = co_await lockStore.isEnabled();
    } catch (...) {
        logFailure("appLock flag read failed: ");
    }
    co_return values;
}

}  // namespace veltro
