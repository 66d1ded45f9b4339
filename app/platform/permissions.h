#pragma once

namespace veltro::platform {

// Runtime permissions for microphone and camera.
// Its operations are declared with the feature that first calls them.
class Permissions {
public:
    static constexpr const char* registrationName = "permissions";
    virtual ~Permissions() = default;
};

}  // namespace veltro::platform
