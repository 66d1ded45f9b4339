/*
 * Builds the root QML screen over a receiving client's data and shows it in a window of its own.
 * The constructor makes the services, installs them in the engine, loads the root item, hangs it
 * in the window and waits for exposure. After that the tile methods search the window's current
 * items, so their results hold only until the scene changes.
 */
#include "chat_screen_window.h"

#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/dnd_pref.h"
#include "core/push/push_service.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/qml_records.h"
#include "features/media/media_providers.h"
#include "features/media/media_storage.h"
#include "features/settings/settings_services.h"
#include "main/screen_composition.h"
#include "painted_frames.h"
#include "receiving_client.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>

namespace veltro::bench {

namespace {
constexpr auto kTileKey = "chat_tile";
constexpr int kExposeTimeoutMs = 10'000;
}  // namespace

// The notifiers, screens and engine are handed objects that belong to `client`, so it must outlive
// this window.
ChatScreenWindow::ChatScreenWindow(ReceivingClient& client, QSize size)
    : m_push(std::make_unique<PushService>()) {
    platform::Preferences* preferences = &client.preferences();
    m_closeToTray = std::make_unique<CloseToTrayPrefNotifier>(preferences);
    m_dnd = std::make_unique<DndPrefNotifier>(preferences);
    m_media = std::make_unique<MediaProviders>(MediaProviders::Inputs{
        client.api(), &m_dialogs, std::make_shared<IoMediaStorage>(m_mediaDir.path())});
    // Raw pointers to objects that this class owns; m_settings is declared after their owners and
    // so is destroyed before them.
    SettingsServices::Members members;
    members.closeToTray = m_closeToTray.get();
    members.dnd = m_dnd.get();
    members.push = m_push.get();
    members.mediaPicker = m_media->mediaPicker();
    members.uploads = m_media->uploadService();
    members.mediaUrls = m_media->mediaUrlCache();
    m_settings = std::make_unique<SettingsServices>(members);

    ScreenComposition::Inputs screens;
    screens.auth = &client.authController();
    screens.authApi = std::make_shared<AuthApi>(client.api());
    screens.preferences = preferences;
    screens.urlOpener = &m_urlOpener;
    screens.siteOrigin = QUrl(QStringLiteral("https://site.test"));
    screens.askDesktopColorScheme = false;
    m_screens = std::make_unique<ScreenComposition>(screens);

    m_engine = std::make_unique<QQmlEngine>();
    // Everything is installed before the root component is created, because its bindings first run
    // during creation.
    m_screens->install(*m_engine);
    SettingsServices::install(*m_engine, *m_settings);
    MediaProviders::install(*m_engine, *m_media);
    ChatsProviders::install(*m_engine, client.providers());

    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Veltro/Main/Root.qml")));
    m_root.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!m_root) throw std::runtime_error(component.errorString().toStdString());
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    // Sets the visual parent only; m_root still owns the item.
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get(), kExposeTimeoutMs))
        throw std::runtime_error("the chat screen's window was never exposed");
}

// The root goes before the window it hangs in, and the engine last, while the services installed
// in it still exist.
ChatScreenWindow::~ChatScreenWindow() {
    m_root.reset();
    m_window.reset();
    m_engine.reset();
}

QList<QQuickItem*> ChatScreenWindow::tilesOnScreen() {
    return itemsOnScreen(*m_window, QString::fromLatin1(kTileKey));
}

bool ChatScreenWindow::waitForTiles(int timeoutMs) {
    // Tiles already there count at once, since an idle scene may paint no further frame to wait
    // for.
    if (!tilesOnScreen().isEmpty()) return true;
    return waitForPaintedFrame(
        *m_window, [this] { return !tilesOnScreen().isEmpty(); }, timeoutMs);
}

// A null tile, or a property that does not convert to ChatRecord, also gives the empty record.
ChatRecord chatOfTile(QQuickItem* tile) {
    return tile ? tile->property("chat").value<ChatRecord>() : ChatRecord();
}

}  // namespace veltro::bench
