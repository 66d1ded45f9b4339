#pragma once

#include "platform/audio_recording.h"

#include <chrono>
#include <functional>
#include <memory>

namespace veltro::plugins {

struct GstAudioRecordingSettings {
    // Until the capture runs, and until the file is finished after the end of the stream.
    std::chrono::milliseconds startTimeout{5000};
    std::chrono::milliseconds finishTimeout{5000};
    // Whether a capture device is present; by default GStreamer's device monitor looks.
    std::function<bool()> microphonePresent;
};

// Voice recording through a GStreamer pipeline: the sound server's default source (PulseAudio,
// else whatever GStreamer finds), converted and resampled to the requested rate and channels,
// encoded as AAC-LC and muxed into MP4. Stopping sends the end of the stream and waits for it
// to reach the file, so that the MP4 index is written.
class GstAudioRecording final : public platform::AudioRecording {
public:
    explicit GstAudioRecording(GstAudioRecordingSettings settings = {});

    std::unique_ptr<platform::AudioRecorder> createRecorder() override;

private:
    GstAudioRecordingSettings m_settings;
};

}  // namespace veltro::plugins
