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

    // By default GStreamer's device monitor looks.
    explicit DevicePermissions(DeviceProbe probe = {});

    QCoro::Task<platform::PermissionStatus> request(platform::PermissionKind kind) override;
    // There is no settings page of the application to open here.
    void openAppSettings() override {}

    static bool deviceMonitorFinds(const QString& deviceClass);

private:
    DeviceProbe m_probe;
};

}  // namespace veltro::plugins
