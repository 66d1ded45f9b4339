#pragma once

namespace veltro::platform {

// Screen information. The application never calls it.
// Its operations are declared with the feature that first calls them.
class ScreenInfo {
public:
    static constexpr const char* registrationName = "screen_info";
    virtual ~ScreenInfo() = default;
};

}  // namespace veltro::platform
