#pragma once

namespace veltro::platform {

// Audio recording to a file.
// Its operations are declared with the feature that first calls them.
class AudioRecording {
public:
    static constexpr const char* registrationName = "audio_recording";
    virtual ~AudioRecording() = default;
};

}  // namespace veltro::platform
