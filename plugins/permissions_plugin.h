#pragma once

#include "platform/permissions.h"

#include <QString>

#include <functional>

namespace veltro::plugins {

// This platform asks nobody: a microphone or camera that is present counts as granted, a
// missing one as denied.
class DevicePermissions final : public platform::Permissions {
public:
    // Whether a device of the class ("Audio/Source", "Video/Source") is present.
    using DeviceProbe = std::function<bool(const QString& deviceClass)>;

    // The runner's probe asks GStreamer's device monitor; without one, nothing is present.
    explicit DevicePermissions(DeviceProbe probe);

    QCoro::Task<platform::PermissionStatus> request(platform::PermissionKind kind) override;
    // There is no settings page of the application to open here.
    void openAppSettings() override {}

private:
    DeviceProbe m_probe;
};

}  // namespace veltro::plugins
