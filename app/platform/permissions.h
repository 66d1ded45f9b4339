#pragma once

#include <QCoroTask>

namespace veltro::platform {

enum class PermissionKind { Microphone, Camera };
enum class PermissionStatus { Granted, Denied, PermanentlyDenied, Restricted, Limited };

// Runtime permissions for microphone and camera.
class Permissions {
public:
    static constexpr const char* registrationName = "permissions";
    virtual ~Permissions() = default;

    // Starts finding the answers ahead, away from the caller's thread, so that a later request
    // can answer at once.
    virtual void prepare() {}
    virtual QCoro::Task<PermissionStatus> request(PermissionKind kind) = 0;
    // Shows the system's settings page of the application, where there is one.
    virtual void openAppSettings() = 0;
};

}  // namespace veltro::platform
