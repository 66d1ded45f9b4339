#pragma once

#include "core/theme/theme_store_io.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

namespace veltro {

class BiometricAuth;
class LaunchAtStartupHost;
class LocalStore;
class TokenStorage;

namespace platform {
class Preferences;
class SecureStorage;
}  // namespace platform

// What start-up prepares before the first screen: each value read with its own fallback, so that
// the application always starts, at worst without persistence and with default preferences.
struct StartupValues {
    std::shared_ptr<TokenStorage> tokenStorage;
    std::shared_ptr<LocalStore> localStore;
    ThemeMode themeMode = ThemeMode::System;
    bool closeToTray = true;
    bool doNotDisturb = false;
    bool trayHintShown = false;
    std::shared_ptr<LaunchAtStartupHost> autostartHost;
    bool autostart = false;
    bool appLockEnabled = false;
    // What the user is told once the screens are up: fallbacks the user has to know of.
    QStringList notices;
};

struct StartupSources {
    std::shared_ptr<platform::SecureStorage> secureStorage;  // null: no keyring plug-in
    platform::Preferences* preferences = nullptr;
    std::shared_ptr<BiometricAuth> biometrics;
    // Opens the persistent store, telling where a damaged file was moved; tests replace it to
    // make the database unopenable.
    std::function<QCoro::Task<std::unique_ptr<LocalStore>>(
        std::function<void(const QString& movedTo)>)>
        openStore;
};

// Reads the values, the keyring's and the store's at the same time; every failure writes its
// debug line, in start-up order, and takes the default.
QCoro::Task<StartupValues> prepareStartupValues(StartupSources sources);

}  // namespace veltro
