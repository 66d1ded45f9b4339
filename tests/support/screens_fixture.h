/*
 * Wires the real API client, auth controller and screen composition to a local server and to fakes
 * for what the platform would supply. A test sets the option fields first, then calls start(),
 * which builds the chain from client to auth to screens; options changed later have no effect on
 * what is already built. The fakes stay reachable as members, so a test can prepare them and
 * inspect them afterwards.
 */
#pragma once

// A signed-out session against an in-process stand-in server, with the screens' services.
#include "core/api/api_client.h"
#include "core/security/app_lock_controller.h"
#include "core/security/local_auth_biometric.h"
#include "core/security/secure_app_lock_store.h"
#include "core/storage/in_memory_token_storage.h"
#include "fake_biometrics.h"
#include "fake_preferences.h"
#include "fake_secure_storage.h"
#include "fake_url_opener.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "main/screen_composition.h"
#include "stand_in_server.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace veltro::test {

// Member order matters: the screens receive raw pointers to the auth controller, the preferences,
// the URL opener and the app lock. Members are destroyed in reverse order, so `screens`, declared
// after all of these, goes before them.
struct ScreensFixture {
    server::StandInServer server;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<AuthApi> authApi;
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    FakeUrlOpener urlOpener;
    std::unique_ptr<AuthController> auth;
    std::shared_ptr<FakeBiometrics> biometrics = std::make_shared<FakeBiometrics>();
    std::unique_ptr<AppLockController> appLock;  // set `lockEnabled` before start for one
    bool lockEnabled = false;
    std::unique_ptr<ScreenComposition> screens;
    server::ServerOptions serverOptions;  // change before start (the demo seed, for one)
    bool mapTilesFromServer = false;  // set before start: the location map draws the server's tiles

    // `origin` overrides the server's (an unreachable one, for network failures).
    bool start(QUrl origin = {}) {
        // On failure nothing below has been built and `screens` is still null.
        if (!server.start(serverOptions)) return false;
        client = std::make_shared<ApiClient>(
            tokens, ApiClientSettings{origin.isValid() ? origin : server.origin()});
        authApi = std::make_shared<AuthApi>(client);
        auth = std::make_unique<AuthController>(
            authApi, tokens, []() -> QCoro::Task<void> { co_return; }, preferences);
        ScreenComposition::Inputs inputs;
        if (lockEnabled) {
            // The secure storage is a new fake on each start, so no lock settings carry over from
            // an earlier one.
            appLock = std::make_unique<AppLockController>(
                std::make_shared<LocalAuthBiometric>(biometrics),
                std::make_shared<SecureAppLockStore>(std::make_shared<FakeSecureStorage>()), true);
            inputs.appLock = appLock.get();
        }
        inputs.auth = auth.get();
        inputs.authApi = authApi;
        inputs.preferences = preferences.get();
        inputs.urlOpener = &urlOpener;
        inputs.siteOrigin = QUrl(QStringLiteral("https://site.test"));
        // Uses the server's own address even when `origin` is overridden, so tiles can load while
        // API calls fail. The braces stay in the text as placeholders.
        if (mapTilesFromServer)
            inputs.mapSources.tileTemplate =
                server.origin().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        // The .test domain is reserved and does not resolve publicly, so a stray request cannot
        // reach a real site.
        inputs.mapSources.webMapOrigin = QUrl(QStringLiteral("https://maps.test"));
        inputs.askDesktopColorScheme = false;
        inputs.themeAnimation = std::chrono::milliseconds(0);
        screens = std::make_unique<ScreenComposition>(inputs);
        return true;
    }
    // Valid only after start() has returned true, since it dereferences `screens`.
    ScreenServices* services() { return &screens->services(); }
};

}  // namespace veltro::test
