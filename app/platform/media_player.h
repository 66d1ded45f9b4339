#pragma once

namespace veltro::platform {

// The media player's video libraries.
// Its operations are declared with the feature that first calls them.
class MediaPlayer {
public:
    static constexpr const char* registrationName = "media_player";
    virtual ~MediaPlayer() = default;
};

}  // namespace veltro::platform
