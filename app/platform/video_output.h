#pragma once

namespace veltro::platform {

// Video output of the media player into the screens.
// Its operations are declared with the feature that first calls them.
class VideoOutput {
public:
    static constexpr const char* registrationName = "video_output";
    virtual ~VideoOutput() = default;
};

}  // namespace veltro::platform
