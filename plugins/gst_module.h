#pragma once

#include "platform/audio_playback.h"
#include "platform/audio_recording.h"
#include "platform/webrtc.h"

#include <QString>

#include <memory>

namespace veltro::plugins {

// What the GStreamer module (libveltro_gst.so, built from gstreamer/) hands the runner: its
// plug-ins, made on demand, and the device check. The module maps GStreamer, libnice and some
// forty libraries of theirs, so the runner opens it on first use (gst_module_loader.h) instead
// of linking it: a start that never calls, plays or records a voice message never loads it.
struct GstModuleEntry {
    std::shared_ptr<platform::WebRtc> (*webRtc)();
    std::shared_ptr<platform::AudioPlayback> (*audioPlayback)();
    std::shared_ptr<platform::AudioRecording> (*audioRecording)();
    // Whether a device of the class ("Audio/Source", "Video/Source") is present.
    bool (*deviceFound)(const QString& deviceClass);
};

inline constexpr const char* kGstModuleEntrySymbol = "veltro_gst_module";
inline constexpr const char* kGstModuleFileName = "libveltro_gst.so";
using GstModuleEntryFunction = const GstModuleEntry* (*)();

}  // namespace veltro::plugins
