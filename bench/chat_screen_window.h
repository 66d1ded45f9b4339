#pragma once
// The signed-in root screen in an offscreen window of its own, as the program shows it: the real
// engine with every service the composition root installs, over a receiving client's chat
// providers. Whatever the program's chat list is, this window shows it.

#include "fake_file_dialogs.h"
#include "fake_url_opener.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace veltro {
class ChatRecord;
class CloseToTrayPrefNotifier;
class DndPrefNotifier;
class MediaProviders;
class PushService;
class ScreenComposition;
class SettingsServices;
}  // namespace veltro

namespace veltro::bench {

class ReceivingClient;

class ChatScreenWindow {
public:
    // `client` has its chat list open already (ReceivingClient::openChatList). Throws when the
    // root screen does not load or the window is never exposed.
    ChatScreenWindow(ReceivingClient& client, QSize size);
    ~ChatScreenWindow();
    ChatScreenWindow(const ChatScreenWindow&) = delete;
    ChatScreenWindow& operator=(const ChatScreenWindow&) = delete;

    QQuickWindow& window() { return *m_window; }

    // The chat tiles on screen, top to bottom.
    QList<QQuickItem*> tilesOnScreen();
    // Runs the event loop until a frame painted chat tiles; false when none came in `timeoutMs`
    // (a screen that draws none, such as a stand-in).
    bool waitForTiles(int timeoutMs);

private:
    QTemporaryDir m_mediaDir;
    test::FakeFileDialogs m_dialogs;
    test::FakeUrlOpener m_urlOpener;
    std::unique_ptr<PushService> m_push;
    std::unique_ptr<CloseToTrayPrefNotifier> m_closeToTray;
    std::unique_ptr<DndPrefNotifier> m_dnd;
    std::unique_ptr<MediaProviders> m_media;
    std::unique_ptr<SettingsServices> m_settings;
    std::unique_ptr<ScreenComposition> m_screens;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

// The chat a tile shows (its `chat` property); an empty record when it holds none.
ChatRecord chatOfTile(QQuickItem* tile);

}  // namespace veltro::bench
