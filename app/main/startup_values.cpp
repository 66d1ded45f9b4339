/*
 * Gathers the values the application needs before its first screen, putting defaults in place of
 * reads that fail. Three tasks are started together (token storage, app lock flag, store); a QCoro
 * task runs as soon as it is called, so each later co_await collects its answer or rethrows the
 * exception it kept. The preferences are read synchronously, after the store. Their pointer is
 * borrowed and used after several suspensions, so it has to stay valid until the returned task
 * ends.
 */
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

// Call it only inside a catch block: elsewhere std::current_exception() is null and there is no
// error to describe.
void logFailure(const char* step) {
    qCDebug(lcStartup).noquote() << QString::fromUtf8(step) +
                                        describeException(std::current_exception());
}

// For synchronous reads only. This is no coroutine, so the awaited reads below need try blocks of
// their own.
template <class T, class Read>
T readOr(const char* failureLine, T fallback, Read read) {
    try {
        return read();
    } catch (...) {
        logFailure(failureLine);
        return fallback;
    }
}

QCoro::Task<bool> readAppLockFlag(std::shared_ptr<platform::SecureStorage> secureStorage,
                                  std::shared_ptr<BiometricAuth> biometrics) {
    // Thrown inside the coroutine, so it surfaces where prepareStartupValues awaits the task, not
    // where it starts it.
    if (!secureStorage) throw std::runtime_error("no secure storage available");
    SecureAppLockStore lockStore(std::move(secureStorage));
    if (biometrics) co_return co_await AppLockController::initiallyEnabled(lockStore, *biometrics);
    co_return co_await lockStore.isEnabled();
}

// Opening inside a coroutine of its own: a failure, even one thrown before the opening starts,
// is the task's, and reaches whoever awaits it.
QCoro::Task<std::unique_ptr<LocalStore>> openLocalStore(
    decltype(StartupSources::openStore) open, std::function<void(const QString&)> movedAside) {
    // `open` is a by-value parameter kept in the coroutine's frame, so the callable and its
    // captures live until the opening has finished.
    co_return co_await open(std::move(movedAside));
}
}  // namespace

QCoro::Task<StartupValues> prepareStartupValues(StartupSources sources) {
    StartupValues values;
    const platform::Preferences* preferences = sources.preferences;

    // Each keyring read is a round trip to another process, and the store opens on a worker:
    // all three are under way at once, and their answers are taken (and their failures told)
    // in start-up order.
    QCoro::Task<std::shared_ptr<TokenStorage>> readingTokens =
        TokenStorage::create(sources.secureStorage);
    QCoro::Task<bool> readingAppLock = readAppLockFlag(sources.secureStorage, sources.biometrics);
    // Calling an empty std::function throws, so the default has to be filled in before the opening
    // starts.
    if (!sources.openStore) sources.openStore = createPlatformStore;
    // Refers to `values` in this coroutine's frame, which is still there when the opening is
    // awaited below.
    std::function<void(const QString&)> movedAside = [&values](const QString&) {
        values.notices << QString::fromUtf8(kDamagedDatabaseNotice);
    };
    QCoro::Task<std::unique_ptr<LocalStore>> opening =
        openLocalStore(std::move(sources.openStore), std::move(movedAside));

    try {
        values.tokenStorage = co_await std::move(readingTokens);
    } catch (...) {
        logFailure("TokenStorage.create failed, fallback to in-memory: ");
        values.tokenStorage = std::make_shared<InMemoryTokenStorage>();
    }

    std::unique_ptr<LocalStore> database;
    try {
        // If this throws, `database` stays null and the guarded store is built around that null.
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
        // The host is stored before this can throw, so it stays set on failure, while `autostart`
        // keeps its initial false.
        values.autostart = co_await resolveAutostartPref(*values.autostartHost, preferences);
    } catch (...) {
        logFailure("resolveAutostartPref failed, fallback to false: ");
    }

    try {
        values.appLockEnabled = co_await std::move(readingAppLock);
    } catch (...) {
        logFailure("appLock flag read failed: ");
    }
    co_return values;
}

}  // namespace veltro
