/*
 * Fills the registry with an entry for each plug-in interface: an implementation, a plain object
 * of the interface class, or, for geolocation, a null. One GStreamer loader is shared by audio
 * playback, WebRTC, audio recording and the device check of the permissions plug-in, so they go
 * through the same module. Creating the window control also hooks it to `window`, which must
 * therefore exist by then. At the end the registered names are logged.
 */
#include "register_plugins.h"

#include "biometrics_plugin.h"
#include "desktop_notifications_plugin.h"
#include "emoji_panel_plugin.h"
#include "file_dialogs_plugin.h"
#include "lazy_gst_plugins.h"
#include "mpv_media_player.h"
#include "permissions_plugin.h"
#include "platform/audio_playback.h"
#include "platform/audio_recording.h"
#include "platform/emoji_panel.h"
#include "platform/file_dialogs.h"
#include "platform/gallery_saver.h"
#include "platform/geolocation.h"
#include "platform/media_player.h"
#include "platform/permissions.h"
#include "platform/plugin_registry.h"
#include "platform/push_core.h"
#include "platform/screen_info.h"
#include "platform/video_output.h"
#include "platform/volume_control.h"
#include "platform/webrtc.h"
#include "runner_log.h"
#include "secure_storage_plugin.h"
#include "tray_plugin.h"
#include "url_opener_plugin.h"
#include "window_control_plugin.h"

#include <QDebug>
#include <QDir>
#include <QLoggingCategory>

namespace veltro::runner {

namespace {
// Plug-ins whose Linux halves come with the features that use them, and those the
// application never calls, are registered under their names all the same.
template <class Interface>
std::shared_ptr<Interface> placeholder() {
    // Builds the interface class itself, so this compiles only for interfaces without pure virtual
    // methods; calls on the object get the base class's own behaviour.
    return std::make_shared<Interface>();
}
}  // namespace

void registerAllPlugins(platform::PluginRegistry& registry, QQuickWindow& window,
                        const QString& dataDir, std::function<void()> requestQuit) {
    using namespace veltro::platform;
    using namespace veltro::plugins;
    const auto gstreamer = std::make_shared<GstModuleLoader>(
        QDir(dataDir).filePath(QString::fromLatin1(kGstModuleFileName)));
    // The lambda holds its own share of the loader, so the loader lives at least as long as the
    // callback. A standard exception from opening the module or from the lookup becomes "not
    // found" instead of reaching the permissions plug-in.
    const auto deviceFound = [gstreamer](const QString& deviceClass) {
        try {
            return gstreamer->entry().deviceFound(deviceClass);
        } catch (const std::exception&) {
            return false;  // logged by the loader
        }
    };
    registry.registerPlugin<AudioPlayback>(std::make_shared<LazyAudioPlayback>(gstreamer));
    registry.registerPlugin<EmojiPanel>(std::make_shared<UnicodeEmojiPanel>());
    registry.registerPlugin<FileDialogs>(std::make_shared<DesktopFileDialogs>());
    registry.registerPlugin<PushCore>(placeholder<PushCore>());
    // Uses the default service, the same one main reads ahead, so its reads can answer from that
    // search.
    registry.registerPlugin<SecureStorage>(std::make_shared<KeychainSecureStorage>());
    registry.registerPlugin<WebRtc>(std::make_shared<LazyWebRtc>(gstreamer));
    registry.registerPlugin<GallerySaver>(placeholder<GallerySaver>());
    // The name is registered with a null in place of an object.
    registry.registerPlugin(QString::fromLatin1(Geolocation::registrationName), nullptr);
    registry.registerPlugin<Biometrics>(std::make_shared<UnavailableBiometrics>());
    registry.registerPlugin<DesktopNotifications>(std::make_shared<DbusDesktopNotifications>());
    registry.registerPlugin<MediaPlayer>(std::make_shared<MpvMediaPlayer>());
    registry.registerPlugin<VideoOutput>(placeholder<VideoOutput>());
    registry.registerPlugin<Permissions>(std::make_shared<DevicePermissions>(deviceFound));
    registry.registerPlugin<AudioRecording>(std::make_shared<LazyAudioRecording>(gstreamer));
    registry.registerPlugin<ScreenInfo>(placeholder<ScreenInfo>());
    registry.registerPlugin<TrayControl>(std::make_shared<SystemTray>());
    registry.registerPlugin<UrlOpener>(std::make_shared<DesktopUrlOpener>());
    registry.registerPlugin<VolumeControl>(placeholder<VolumeControl>());
    // `requestQuit` is moved from here, so nothing after this statement may use it.
    registry.registerPlugin<WindowControl>(
        std::make_shared<QtWindowControl>(window, std::move(requestQuit)));
    for (const auto& name : registry.names())
        qCDebug(lcRunner).noquote() << "registered plug-in" << name;
}

}  // namespace veltro::runner
