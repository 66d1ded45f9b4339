#include "permissions_plugin.h"

namespace veltro::plugins {

DevicePermissions::DevicePermissions(DeviceProbe probe) : m_probe(std::move(probe)) {}

QCoro::Task<platform::PermissionStatus> DevicePermissions::request(platform::PermissionKind kind) {
    const QString deviceClass = kind == platform::PermissionKind::Camera
                                    ? QStringLiteral("Video/Source")
                                    : QStringLiteral("Audio/Source");
    co_return m_probe && m_probe(deviceClass) ? platform::PermissionStatus::Granted
                                              : platform::PermissionStatus::Denied;
}

}  // namespace veltro::plugins
