/*
 * Builds the program's long-lived objects and wires them together. The constructor goes from the
 * REST client and the session to media, chats and calls, then to the lock, preferences and
 * updates, and at last to the screens, the desktop parts and the settings services, because later
 * steps take pointers made by earlier ones. Most objects are tied by callbacks that read the
 * current value when called. Providers are installed into the QML engine only if one was given,
 * and the destructor takes down chats and the socket first.
 */
#include "main/app_context.h"

#include "core/api/api_client.h"
#include "core/config/api_origin.h"
#include "core/config/map_sources.h"
#include "core/desktop/autostart_controller.h"
#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/desktop_notifier.h"
#include "core/desktop/dnd_pref.h"
#include "core/desktop/launch_at_startup_host.h"
#include "core/desktop/tray_controller.h"
#include "core/desktop/tray_manager_host.h"
#include "core/desktop/window_controller.h"
#include "core/push/push_service.h"
#include "core/router/app_router.h"
#include "core/security/app_lock_controller.h"
#include "core/security/local_auth_biometric.h"
#include "core/security/secure_app_lock_store.h"
#include "core/ui/transient_messages.h"
#include "core/update/pending_update.h"
#include "core/update/update_service.h"
#include "core/ws/api_ws_client.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/calls/calls_providers.h"
#include "features/chats/data/local/guarded_local_store.h"
#include "features/chats/data/sync_unacked_reads_store.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/emoji/emoji_panel_host.h"
#include "features/media/media_providers.h"
#include "features/settings/settings_services.h"
#include "main/screen_composition.h"
#include "platform/app_version_info.h"
#include "platform/audio_playback.h"
#include "platform/audio_recording.h"
#include "platform/biometrics.h"
#include "platform/desktop_notifications.h"
#include "platform/emoji_panel.h"
#include "platform/file_dialogs.h"
#include "platform/geolocation.h"
#include "platform/media_player.h"
#include "platform/permissions.h"
#include "platform/plugin_registry.h"
#include "platform/secure_storage.h"
#include "platform/tray_control.h"
#include "platform/url_opener.h"
#include "platform/webrtc.h"
#include "platform/window_control.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace veltro {

namespace {
// Kept as UTF-8 bytes and decoded with fromUtf8 when the notice is shown.
const char* const kChatsKeptInMemoryNotice =
    "Не удалось удалить с этого компьютера переписку прошлого аккаунта. Пока приложение открыто, "
    "новая переписка хранится только в памяти";
}  // namespace

AppContext::AppContext(StartupValues values, Platform platform, QObject* parent)
    : QObject(parent),
      m_values(std::move(values)),
      m_plugins(platform.plugins),
      m_preferences(std::move(platform.preferences)),
      m_version(std::make_unique<platform::AppVersionInfo>()) {
    ApiClientSettings api;
    // The origin is settled first: the socket is made from this client, and the update manifest's
    // address is derived from its base URL.
    api.origin = ApiOrigin::resolve(m_preferences.get());
    m_apiClient = std::make_shared<ApiClient>(m_values.tokenStorage, api);
    m_ws = makeApiWsClient(m_apiClient);

    m_authApi = std::make_shared<AuthApi>(m_apiClient);
    // The callback is a plain lambda that returns the task of a member coroutine. The coroutine's
    // frame holds the context pointer itself, so a suspended clear does not depend on the lambda's
    // captures.
    m_auth = new AuthController(
        m_authApi, m_values.tokenStorage, [this] { return clearLocalData(); }, m_preferences, {},
        this);
    m_auth->watchSessionExpiry(*m_apiClient);

    MediaProviders::Inputs media;
    media.apiClient = m_apiClient;
    // Here and below a plug-in may be missing, when there is no registry or it has none of that
    // kind; the consumer then receives null.
    auto dialogs = m_plugins ? m_plugins->get<platform::FileDialogs>() : nullptr;
    media.fileDialogs = dialogs.get();
    auto player = m_plugins ? m_plugins->get<platform::MediaPlayer>() : nullptr;
    media.mediaPlayer = player.get();
    auto recording = m_plugins ? m_plugins->get<platform::AudioRecording>() : nullptr;
    media.audioRecording = recording.get();
    auto audio = m_plugins ? m_plugins->get<platform::AudioPlayback>() : nullptr;
    media.audioPlayback = audio.get();
    m_media = new MediaProviders(media, {}, this);
    if (platform.engine) MediaProviders::install(*platform.engine, *m_media);

    ChatsProviders::Inputs chats;
    chats.localStore = m_values.localStore.get();
    chats.apiClient = m_apiClient;
    chats.authController = m_auth;
    // Chats take the upload service from the media providers, so those must be built first.
    chats.uploadService = m_media->uploadService();
    chats.wsClient = m_ws;
    auto geolocation = m_plugins ? m_plugins->get<platform::Geolocation>() : nullptr;
    chats.geolocation = geolocation.get();
    platform::Preferences* preferences = m_preferences.get();
    // Called with a user id, so the unacknowledged reads of one account are kept apart from
    // another's. The lambda captures the raw preferences pointer, which m_preferences keeps alive.
    chats.unackedReadsFor =
        [preferences](const QString& userId) -> std::shared_ptr<UnackedReadsStore> {
        return std::make_shared<PrefsUnackedReadsStore>([preferences] { return preferences; },
                                                        userId);
    };
    m_chats = new ChatsProviders(chats, {}, this);
    if (platform.engine) ChatsProviders::install(*platform.engine, *m_chats);
    auto* emoji =
        new EmojiPanelHost(m_plugins ? m_plugins->get<platform::EmojiPanel>() : nullptr, {}, this);
    if (platform.engine) EmojiPanelHost::install(*platform.engine, *emoji);
    // Signed addresses are the signed-in user's: none outlives a change of user.
    connect(m_chats, &ChatsProviders::currentUserIdChanged, m_media,
            &MediaProviders::resetUserData);
    // One call service per signed-in user, over the plug-ins the registry keeps for the process.
    CallsProviders::install(*m_chats,
                            {m_plugins ? m_plugins->get<platform::WebRtc>().get() : nullptr,
                             m_plugins ? m_plugins->get<platform::Permissions>().get() : nullptr});
    // The cached chat list is read from here on, on the store's thread, while the screens are
    // being made: the chat screen and the tray badge then find it loaded.
    m_chats->chatsList();

    auto secureStorage = m_plugins ? m_plugins->get<platform::SecureStorage>() : nullptr;
    auto biometrics = std::make_shared<LocalAuthBiometric>(
        m_plugins ? m_plugins->get<platform::Biometrics>() : nullptr);
    m_appLock =
        new AppLockController(biometrics, std::make_shared<SecureAppLockStore>(secureStorage),
                              m_values.appLockEnabled, this);

    // The preference owners start from values read before this constructor ran, and receive the
    // store for later changes.
    m_closeToTray = new CloseToTrayPrefNotifier(m_preferences.get(), m_values.closeToTray, this);
    m_dnd = new DndPrefNotifier(m_preferences.get(), m_values.doNotDisturb, this);
    // The host is dereferenced without a check, so the startup values must carry one.
    m_autostart = new AutostartPrefNotifier(*m_values.autostartHost, m_preferences.get(),
                                            m_values.autostart, this);

    m_updateHttp = new QNetworkAccessManager(this);
    // The service is given the network manager and the version object by dereference; both are
    // made before it and kept by this context.
    m_updates = std::make_unique<UpdateService>(
        *m_updateHttp, resolveManifestUrl(m_apiClient->baseUrl()), *m_version);
    m_pendingUpdate = new PendingUpdate(this);
    m_push = std::make_unique<PushService>();

    ScreenComposition::Inputs screens;
    screens.auth = m_auth;
    screens.appLock = m_appLock;
    screens.authApi = m_authApi;
    screens.preferences = m_preferences.get();
    screens.themeMode = m_values.themeMode;
    screens.urlOpener = m_plugins ? m_plugins->get<platform::UrlOpener>().get() : nullptr;
    screens.mapSources = MapSources::resolve(m_preferences.get());
    m_screens = new ScreenComposition(screens, this);
    if (platform.engine) m_screens->install(*platform.engine);

    // These three come last because they use what was built above: the desktop parts need the
    // router, chats and preference owners, the settings services need updates, push and media, and
    // the notices need the message bar of m_screens.
    buildDesktop();
    buildSettingsScreens(platform.engine);
    tellTheUser();
}

void AppContext::tellTheUser() {
    TransientMessages* messages = &m_screens->messages();
    // Notices gathered during startup are shown now, as the message bar did not exist until the
    // screens were composed.
    for (const QString& notice : std::as_const(m_values.notices)) messages->show(notice);
    connect(m_auth, &AuthController::notice, messages, &TransientMessages::show);
    // The switch to memory is announced only by a guarded store. With another kind the cast gives
    // null and no connection is made.
    if (auto* store = qobject_cast<GuardedLocalStore*>(m_values.localStore.get())) {
        connect(store, &GuardedLocalStore::switchedToMemory, messages,
                [messages] { messages->show(QString::fromUtf8(kChatsKeptInMemoryNotice)); });
    }
}

// Members are destroyed before the QObject base deletes its children, so chats left to their
// parent would outlast the socket and client members. Deleting them by hand also removes them from
// the list of children, so they are not deleted twice.
AppContext::~AppContext() {
    // The session's services go first, then the socket, whose token source reaches the REST
    // client.
    delete m_chats;
    m_ws->dispose();
}

void AppContext::buildDesktop() {
    auto window = m_plugins ? m_plugins->get<platform::WindowControl>() : nullptr;
    // The tray and the notifier both take the window controller, so without window control none of
    // the three is built.
    if (!window) return;
    platform::Preferences* preferences = m_preferences.get();
    WindowController::Inputs windowInputs;
    // Read at the time of the call, so a change made in the settings applies without rebuilding
    // the controller.
    windowInputs.closeToTray = [this] { return m_closeToTray->value(); };
    windowInputs.onFirstHide = [preferences] {
        try {
            markTrayHintShown(preferences);
        } catch (const std::exception&) {
            // Not remembering the notice only shows it once more after a restart.
        }
    };
    windowInputs.hintAlreadyShown = m_values.trayHintShown;
    // The tray is built after the window controller, because it takes a reference to it. The
    // pointer is therefore looked up on each call, and a missing tray counts as not shown.
    windowInputs.trayShown = [this] { return m_tray && m_tray->iconShown(); };
    m_window = std::make_unique<WindowController>(*window, windowInputs);

    // The registry needs no null check from here on: a window could only have come from an
    // existing one.
    if (auto tray = m_plugins->get<platform::TrayControl>()) {
        m_trayHost = std::make_unique<TrayManagerHost>(*tray);
        TrayController::Inputs trayInputs;
        trayInputs.totalUnread = [this] { return m_chats->totalUnread(); };
        m_tray = new TrayController(*m_trayHost, *m_window, *m_dnd, trayInputs, this);
        // Later changes of the count reach the tray through this signal, while totalUnread above
        // lets it ask for the current number.
        connect(m_chats, &ChatsProviders::totalUnreadChanged, m_tray,
                &TrayController::onTotalUnreadChanged);
    }
    if (auto notifications = m_plugins->get<platform::DesktopNotifications>()) {
        DesktopNotifier::Inputs inputs;
        inputs.doNotDisturb = [this] { return m_dnd->value(); };
        inputs.openChat = [this](const QString& chatId) {
            // The id is percent-encoded to stay a single path segment: "a/b" becomes
            // "/chats/a%2Fb". The encoded form is plain ASCII, so fromLatin1 loses nothing.
            m_screens->router().go(QStringLiteral("/chats/") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(chatId)));
        };
        m_notifier = new DesktopNotifier(*notifications, *m_window, inputs, this);
    }
}

SyncService* AppContext::syncService() {
    // With nobody signed in the current user id is empty and there is no sync service to give, so
    // callers must expect null. The pointer passes no ownership.
    if (m_chats->currentUserId().isEmpty()) return nullptr;
    return m_chats->syncService().get();
}

void AppContext::buildSettingsScreens(QQmlEngine* engine) {
    // Filled completely before SettingsServices is built, because the constructor takes the struct
    // by value and later changes to this local would not reach it.
    SettingsServices::Members settings;
    settings.closeToTray = m_closeToTray;
    settings.autostart = m_autostart;
    settings.dnd = m_dnd;
    // The screen's check runs on the one UpdateService kept here; its result travels back through
    // the returned task.
    settings.checkUpdates = [this] { return m_updates->check(); };
    settings.version = m_version.get();
    settings.push = m_push.get();
    settings.mediaPicker = m_media->mediaPicker();
    settings.uploads = m_media->uploadService();
    settings.mediaUrls = m_media->mediaUrlCache();
    m_settingsScreens = new SettingsServices(settings, this);
    // Without an engine the services still exist, but QML-made screens cannot look them up.
    if (engine) SettingsServices::install(*engine, *m_settingsScreens);
}

// Finishes only when the store has been cleared, and an exception from it reaches whoever awaits
// the task.
QCoro::Task<void> AppContext::clearLocalData() {
    co_await m_values.localStore->clearAll();
}

}  // namespace veltro
