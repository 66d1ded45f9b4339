// Stand-ins for the registration functions of the plug-ins' native libraries: each records that
// it ran, and with which plug-in's registrar.

#include "plugin_registration.h"
#include "stub_engine_registrar.h"

namespace veltro::plugins {

// The name given here is compared with the one the registrar was created under, so it must equal
// the registrationName beside this function in kPlugins, character by character. A difference adds
// "with the registrar of" and the other name to the record, which breaks the exact call list in
// the window tests. The same holds for the functions below.
void AudioPlaybackRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("audio_playback", registrar);
}
void EmojiPanelRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("emoji_panel", registrar);
}
void FileDialogsRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("file_dialogs", registrar);
}
void PushCoreRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("push_core", registrar);
}
void SecureStorageRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("secure_storage", registrar);
}
// The recorded name has no underscore, although the function's name is written WebRtc; the text in
// kPlugins decides, not the spelling of the function.
void WebRtcRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("webrtc", registrar);
}
void GallerySaverRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("gallery_saver", registrar);
}
void GeolocationRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("geolocation", registrar);
}
void BiometricsRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("biometrics", registrar);
}
// Called with the registrar made for "tray", this would record "Register desktop_notifications
// with the registrar of tray".
void DesktopNotificationsRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("desktop_notifications", registrar);
}
void MediaPlayerRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("media_player", registrar);
}
void VideoOutputRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("video_output", registrar);
}
void PermissionsRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("permissions", registrar);
}
void AudioRecordingRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("audio_recording", registrar);
}
void ScreenInfoRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("screen_info", registrar);
}
void TrayRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("tray", registrar);
}
void UrlOpenerRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("url_opener", registrar);
}
void VolumeControlRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("volume_control", registrar);
}
// This belongs to the last row of kPlugins, so in a complete start-up its record is the last one
// before ForceRedraw.
void WindowControlRegisterWithRegistrar(PluginRegistrar* registrar) {
    stub_engine::RecordRegistration("window_control", registrar);
}

}  // namespace veltro::plugins
