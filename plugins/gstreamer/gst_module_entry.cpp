// The entry point of libveltro_gst.so: the GStreamer plug-ins, for the runner that opens the
// module on first use.

#include "gst_audio_playback.h"
#include "gst_audio_recording.h"
#include "gst_device_probe.h"
#include "gst_module.h"
#include "webrtc_plugin.h"

namespace {

using namespace veltro;

const plugins::GstModuleEntry kEntry{
    []() -> std::shared_ptr<platform::WebRtc> { return std::make_shared<plugins::GstWebRtc>(); },
    []() -> std::shared_ptr<platform::AudioPlayback> {
        return std::make_shared<plugins::GstAudioPlayback>();
    },
    []() -> std::shared_ptr<platform::AudioRecording> {
        return std::make_shared<plugins::GstAudioRecording>();
    },
    &plugins::gstDeviceFound,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const veltro::plugins::GstModuleEntry*
veltro_gst_module() {
    return &kEntry;
}
