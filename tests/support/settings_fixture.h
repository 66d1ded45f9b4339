#pragma once

// A signed-in session against an in-process stand-in server, with the screen services and the
// settings services (the real media services over a fake file dialog and a fake recorder).
#include "await_task.h"
#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/dnd_pref.h"
#include "core/push/push_service.h"
#include "core/ui/transient_messages.h"
#include "fake_audio_recording.h"
#include "fake_file_dialogs.h"
#include "features/media/media_providers.h"
#include "features/media/media_storage.h"
#include "features/settings/settings_services.h"
#include "screens_fixture.h"

#include <QTemporaryDir>

namespace veltro::test {

struct SettingsFixture : ScreensFixture {
    QTemporaryDir mediaDir;
    FakeFileDialogs dialogs;
    FakeAudioRecording audioRecording;
    PushService push;
    std::unique_ptr<CloseToTrayPrefNotifier> closeToTray;
    std::unique_ptr<DndPrefNotifier> dnd;
    std::unique_ptr<MediaProviders> media;
    std::unique_ptr<SettingsServices> settings;
    server::TestAccount account;
    // The players the media views make; set before the services are built. Null: none.
    platform::MediaPlayer* mediaPlayer = nullptr;
    platform::AudioPlayback* audioPlayback = nullptr;

    bool startSignedIn() {
        if (!start()) return false;
        account =
            server.createAccount(QStringLiteral("anna@example.test"), QStringLiteral("anna_k"),
                                 QStringLiteral("secret-pass"), QStringLiteral("Анна"));
        awaitTask(auth->login(QStringLiteral("anna_k"), QStringLiteral("secret-pass")));
        buildSignedInServices();
        return auth->state().isAuthenticated();
    }
    // The media and settings services of a signed-in session.
    void buildSignedInServices() {
        closeToTray = std::make_unique<CloseToTrayPrefNotifier>(preferences.get());
        dnd = std::make_unique<DndPrefNotifier>(preferences.get());
        media = std::make_unique<MediaProviders>(MediaProviders::Inputs{
            client, &dialogs, std::make_shared<IoMediaStorage>(mediaDir.path()), mediaPlayer,
            audioPlayback, &audioRecording});
        SettingsServices::Members m;
        m.closeToTray = closeToTray.get();
        m.dnd = dnd.get();
        m.push = &push;
        m.mediaPicker = media->mediaPicker();
        m.uploads = media->uploadService();
        m.mediaUrls = media->mediaUrlCache();
        settings = std::make_unique<SettingsServices>(m);
    }
    // What the composition root installs on the screens' engine.
    void install(QQmlEngine& engine) {
        screens->install(engine);
        SettingsServices::install(engine, *settings);
        MediaProviders::install(engine, *media);
    }
    const User& user() const { return *auth->state().user(); }
    QString lastMessage() { return screens->messages().current(); }
};

}  // namespace veltro::test
