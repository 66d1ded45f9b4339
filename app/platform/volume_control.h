#pragma once

namespace veltro::platform {

// Volume control. The application never calls it.
// Its operations are declared with the feature that first calls them.
class VolumeControl {
public:
    static constexpr const char* registrationName = "volume_control";
    virtual ~VolumeControl() = default;
};

}  // namespace veltro::platform
