// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gst/gst.h>

#include "permissions_plugin.h"

namespace veltro::plugins {

DevicePermissions::DevicePermissions(DeviceProbe probe)
    : m_probe(probe ? std::move(probe) : DeviceProbe(&DevicePermissions::deviceMonitorFinds)) {}

QCoro::Task<platform::PermissionStatus> DevicePermissions::request(platform::PermissionKind kind) {
    const QString deviceClass = kind == platform::PermissionKind::Camera
                                    ? QStringLiteral("Video/Source")
                                    : QStringLiteral("Audio/Source");
    co_return m_probe(deviceClass) ? platform::PermissionStatus::Granted
                                   : platform::PermissionStatus::Denied;
}

bool DevicePermissions::deviceMonitorFinds(const QString& deviceClass) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass.toUtf8().constData(), nullptr);
    bool found = false;
    if (gst_device_monitor_start(monitor)) {
        GList* devices = gst_device_monitor_get_devices(monitor);
        found = devices != nullptr;
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return found;
}

}  // namespace veltro::plugins
