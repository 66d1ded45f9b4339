#pragma once

namespace veltro::platform {

// Playback of voice messages.
// Its operations are declared with the feature that first calls them.
class AudioPlayback {
public:
    static constexpr const char* registrationName = "audio_playback";
    virtual ~AudioPlayback() = default;
};

}  // namespace veltro::platform
