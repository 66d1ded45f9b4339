/*
 * Builds the services that the sign-in screens run on, so that a test can drive them without the
 * real backend. start() works from the bottom up: the server comes first because its origin goes
 * into the ApiClient, then AuthApi, AuthController and last the ScreenComposition. The client,
 * controller and composition are null until start() succeeds, so services() must not be called
 * before that.
 */
#pragma once

// A signed-out session against an in-process stand-in server, with the screens' services.
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ui/screen_composition.h"
#include "fake_preferences.h"
#include "fake_url_opener.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "stand_in_server.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace veltro::test {

struct ScreensFixture {
    server::StandInServer server;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<AuthApi> authApi;
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    FakeUrlOpener urlOpener;
    std::unique_ptr<AuthController> auth;
    // Declared last so that it is destroyed first: it was given raw pointers to auth, preferences
    // and urlOpener above.
    std::unique_ptr<ScreenComposition> screens;

    // `origin` overrides the server's (an unreachable one, for network failures).
    bool start(QUrl origin = {}) {
        // The server is started even when another origin is given, so a failure here is not about
        // that origin.
        if (!server.start()) return false;
        client = std::make_shared<ApiClient>(tokens, ApiClientSettings{origin.isValid() ? origin : server.origin()});
        authApi = std::make_shared<AuthApi>(client);
        auth = std::make_unique<AuthController>(
            authApi, tokens, []() -> QCoro::Task<void> { co_return; }, preferences);
        ScreenComposition::Inputs inputs;
        inputs.auth = auth.get();
        inputs.authApi = authApi;
        inputs.preferences = preferences.get();
        inputs.urlOpener = &urlOpener;
        inputs.siteOrigin = QUrl(QStringLiteral("https://site.test"));
        inputs.askDesktopColorScheme = false;
        inputs.themeAnimation = std::chrono::milliseconds(0);
        screens = std::make_unique<ScreenComposition>(inputs);
        return true;
    }
    ScreenServices* services() { return &screens->services(); }
};

// Runs the event loop until `signal` of `object` fires (or 10 s pass).
template <class Object, class Signal>
bool waitFor(Object* object, Signal signal, int timeoutMs = 10000) {
    // The spy counts only from here on. A signal emitted before the call is missed and the wait
    // runs to its timeout.
    QSignalSpy spy(object, signal);
    return spy.wait(timeoutMs);
}

}  // namespace veltro::test
