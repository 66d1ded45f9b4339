#pragma once

namespace veltro::platform {

// The push-service SDK core. The application never calls it.
// Its operations are declared with the feature that first calls them.
class PushCore {
public:
    static constexpr const char* registrationName = "push_core";
    virtual ~PushCore() = default;
};

}  // namespace veltro::platform
