#pragma once

// The demo account signed in against an in-process stand-in server with the demo seed, with
// every service the chat screens and the settings screens find on their engine.
#include "await_task.h"
#include "core/ws/ws_client.h"
#include "emoji_panel_plugin.h"
#include "fake_geolocation.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/emoji/emoji_panel_host.h"
#include "settings_fixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace veltro::test {

struct ChatScreensFixture : SettingsFixture {
    std::unique_ptr<InMemoryStore> store = std::make_unique<InMemoryStore>();
    std::unique_ptr<ChatsProviders> chats;
    ChatsProvidersSettings chatsSettings;  // change before startDemo
    FakeGeolocation geolocation;
    // The emoji panel over the system's emoji data, its recents in a settings file of its own.
    QTemporaryDir emojiSettings;
    EmojiPanelHost emojiPanel{std::make_shared<plugins::UnicodeEmojiPanel>(
        plugins::UnicodeEmojiPanel::systemDataFile,
        [path = emojiSettings.filePath(QStringLiteral("settings.ini"))] {
            return std::make_unique<QSettings>(path, QSettings::IniFormat);
        })};

    static inline const QString kDemoLogin = QStringLiteral("demo@veltro.test");
    static inline const QString kFriendLogin = QStringLiteral("friend@veltro.test");

    // Signs the demo account in and builds the chat providers over an empty local store.
    bool startDemo() {
        serverOptions.seedDemo = true;
        if (!start()) return false;
        awaitTask(auth->login(kDemoLogin, serverOptions.demoPassword));
        if (!auth->state().isAuthenticated()) return false;
        buildSignedInServices();
        buildChats();
        return true;
    }
    // Waits until a synchronisation has ended with the socket up. The one run on connecting may
    // start after the sign-in's has ended, and would then overwrite what a test stores meanwhile
    // with the server's values, or store a chat the test asserts was not stored.
    bool waitForTheConnectedSync(int timeoutMs = 10000) {
        const std::shared_ptr<SyncService> sync = chats->syncService();
        if (!sync) return false;
        bool syncedWhileConnected = false;
        const QMetaObject::Connection ended =
            QObject::connect(sync.get(), &SyncService::deltaSyncEnded, [&] {
                if (chats->wsClient().state() == WsState::connected) syncedWhileConnected = true;
            });
        const bool synced = QTest::qWaitFor([&] { return syncedWhileConnected; }, timeoutMs);
        QObject::disconnect(ended);
        return synced;
    }
    // Signs a new account without any chats in and builds the chat providers for it.
    bool startWithoutChats() {
        if (!startSignedIn()) return false;
        buildChats();
        return true;
    }
    void buildChats() {
        ChatsProviders::Inputs inputs;
        inputs.localStore = store.get();
        inputs.apiClient = client;
        inputs.authController = auth.get();
        inputs.uploadService = media->uploadService();
        inputs.geolocation = &geolocation;
        chats = std::make_unique<ChatsProviders>(inputs, chatsSettings);
        QObject::connect(chats.get(), &ChatsProviders::currentUserIdChanged, media.get(),
                         &MediaProviders::resetUserData);
    }
    void install(QQmlEngine& engine) {
        SettingsFixture::install(engine);
        ChatsProviders::install(engine, *chats);
        EmojiPanelHost::install(engine, emojiPanel);
    }
};

}  // namespace veltro::test
