// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gst/gst.h>

#include "gst_device_probe.h"

namespace veltro::plugins {

bool gstDeviceFound(const QString& deviceClass) {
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
