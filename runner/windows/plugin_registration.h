/*
 * Declares the entry points through which plug-ins attach themselves to the engine. They share one
 * signature, so kPlugins can hold them as plain function pointers, and whichever library is linked
 * supplies the bodies.
 */
#pragma once

// The registration functions of the plug-ins' native libraries, one per plug-in.

#include "embedder.h"

namespace veltro::plugins {

using embedder::PluginRegistrar;

// The order of these declarations has no effect at run time; that of kPlugins does. A new plug-in
// needs a declaration here, a row in that table, a recording body in stub_plugins.cpp and its name
// in the window test's kPluginNames.
void AudioPlaybackRegisterWithRegistrar(PluginRegistrar* registrar);
void EmojiPanelRegisterWithRegistrar(PluginRegistrar* registrar);
void FileDialogsRegisterWithRegistrar(PluginRegistrar* registrar);
void PushCoreRegisterWithRegistrar(PluginRegistrar* registrar);
void SecureStorageRegisterWithRegistrar(PluginRegistrar* registrar);
void WebRtcRegisterWithRegistrar(PluginRegistrar* registrar);
void GallerySaverRegisterWithRegistrar(PluginRegistrar* registrar);
void GeolocationRegisterWithRegistrar(PluginRegistrar* registrar);
void BiometricsRegisterWithRegistrar(PluginRegistrar* registrar);
void DesktopNotificationsRegisterWithRegistrar(PluginRegistrar* registrar);
void MediaPlayerRegisterWithRegistrar(PluginRegistrar* registrar);
void VideoOutputRegisterWithRegistrar(PluginRegistrar* registrar);
void PermissionsRegisterWithRegistrar(PluginRegistrar* registrar);
void AudioRecordingRegisterWithRegistrar(PluginRegistrar* registrar);
void ScreenInfoRegisterWithRegistrar(PluginRegistrar* registrar);
void TrayRegisterWithRegistrar(PluginRegistrar* registrar);
void UrlOpenerRegisterWithRegistrar(PluginRegistrar* registrar);
void VolumeControlRegisterWithRegistrar(PluginRegistrar* registrar);
void WindowControlRegisterWithRegistrar(PluginRegistrar* registrar);

}  // namespace veltro::plugins
