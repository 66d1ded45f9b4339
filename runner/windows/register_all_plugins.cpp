/*
 * Attaches the plug-ins to a running engine by walking one constant table. For each row
 * RegisterAllPlugins asks the engine for a registrar under the row's name and passes it straight
 * to the row's function, so requests and registrations alternate in table order.
 */
#include "register_all_plugins.h"

#include "plugin_registration.h"

namespace veltro::win {

namespace {
// Pairs a name with the function that must receive the registrar made under it. A row that mixes
// two plug-ins still compiles, because the functions share one type.
struct PluginEntry {
    const char* registrationName;
    void (*registerWithRegistrar)(embedder::PluginRegistrar*);
};

// The same names, in the same order, as the Linux runner registers them.
constexpr PluginEntry kPlugins[] = {
    {"audio_playback", plugins::AudioPlaybackRegisterWithRegistrar},
    {"emoji_panel", plugins::EmojiPanelRegisterWithRegistrar},
    {"file_dialogs", plugins::FileDialogsRegisterWithRegistrar},
    {"push_core", plugins::PushCoreRegisterWithRegistrar},
    {"secure_storage", plugins::SecureStorageRegisterWithRegistrar},
    {"webrtc", plugins::WebRtcRegisterWithRegistrar},
    {"gallery_saver", plugins::GallerySaverRegisterWithRegistrar},
    {"geolocation", plugins::GeolocationRegisterWithRegistrar},
    {"biometrics", plugins::BiometricsRegisterWithRegistrar},
    {"desktop_notifications", plugins::DesktopNotificationsRegisterWithRegistrar},
    {"media_player", plugins::MediaPlayerRegisterWithRegistrar},
    {"video_output", plugins::VideoOutputRegisterWithRegistrar},
    {"permissions", plugins::PermissionsRegisterWithRegistrar},
    {"audio_recording", plugins::AudioRecordingRegisterWithRegistrar},
    {"screen_info", plugins::ScreenInfoRegisterWithRegistrar},
    {"tray", plugins::TrayRegisterWithRegistrar},
    {"url_opener", plugins::UrlOpenerRegisterWithRegistrar},
    {"volume_control", plugins::VolumeControlRegisterWithRegistrar},
    {"window_control", plugins::WindowControlRegisterWithRegistrar},
};
}  // namespace

// Expects a non-null, running engine; AfterCreate checks for that before the call.
void RegisterAllPlugins(embedder::Engine* engine) {
    for (const PluginEntry& plugin : kPlugins) {
        plugin.registerWithRegistrar(
            embedder::EmbedderPluginRegistrar(engine, plugin.registrationName));
    }
}

}  // namespace veltro::win
