/*
 * Layers a signed-in session and the settings services over the screens fixture. startSignedIn()
 * is the one entry point: it starts the base fixture, creates an account, signs in, and only then
 * builds the services on the preferences and client it takes from the base. The services receive
 * raw pointers to members here, so the fixture has to outlive every user of them.
 */
#pragma once

// A signed-in session against an in-process stand-in server, with the screen services and the
// settings services (real media upload and URL cache, a fake file dialog).
#include "await_task.h"
#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/dnd_pref.h"
#include "core/push/push_service.h"
#include "core/ui/transient_messages.h"
#include "fake_file_dialogs.h"
#include "features/media/media_api.h"
#include "features/media/media_picker.h"
#include "features/media/media_storage.h"
#include "features/media/media_url_cache.h"
#include "features/media/upload_service.h"
#include "features/settings/settings_services.h"
#include "screens_fixture.h"

#include <QTemporaryDir>

namespace veltro::test {

struct SettingsFixture : ScreensFixture {
    QTemporaryDir mediaDir;
    FakeFileDialogs dialogs;
    PushService push;
    // The pointers below are null until startSignedIn() fills them. They are declared before
    // settings, so settings is destroyed first, ahead of the notifiers it points to.
    std::unique_ptr<CloseToTrayPrefNotifier> closeToTray;
    std::unique_ptr<DndPrefNotifier> dnd;
    std::shared_ptr<MediaApi> mediaApi;
    std::shared_ptr<MediaUrlCache> mediaUrls;
    std::unique_ptr<SettingsServices> settings;
    server::TestAccount account;

    bool startSignedIn() {
        // On failure nothing below is built. A test that calls only start() likewise has a null
        // settings.
        if (!start()) return false;
        account = server.createAccount(QStringLiteral("anna@example.test"), QStringLiteral("anna_k"),
                                       QStringLiteral("secret-pass"), QStringLiteral("Анна"));
        awaitTask(auth->login(QStringLiteral("anna_k"), QStringLiteral("secret-pass")));
        closeToTray = std::make_unique<CloseToTrayPrefNotifier>(preferences.get());
        dnd = std::make_unique<DndPrefNotifier>(preferences.get());
        mediaApi = std::make_shared<MediaApi>(client);
        mediaUrls = std::make_shared<ServerMediaUrlCache>(mediaApi);
        SettingsServices::Members m;
        m.closeToTray = closeToTray.get();
        m.dnd = dnd.get();
        m.push = &push;
        m.mediaPicker = std::make_shared<MediaPicker>(&dialogs, std::make_shared<IoMediaStorage>(mediaDir.path()));
        m.uploads = std::make_shared<MediaUploadService>(mediaApi);
        m.mediaUrls = mediaUrls;
        settings = std::make_unique<SettingsServices>(m);
        return auth->state().isAuthenticated();
    }
    // Dereferences the session's user unchecked, so call it only while signed in.
    const User& user() const { return *auth->state().user(); }
    QString lastMessage() { return screens->messages().current(); }
};

}  // namespace veltro::test
