// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gst/gst.h>

#include "gst_device_probe.h"

namespace veltro::plugins {

bool visitListedDevices(const QString& deviceClass, const std::function<void(GstDevice*)>& visit) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    // Null caps: the class alone selects, whatever formats a device offers.
    gst_device_monitor_add_filter(monitor, deviceClass.toUtf8().constData(), nullptr);
    const bool started = gst_device_monitor_start(monitor);
    if (started) {
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* item = devices; item; item = item->next) visit(GST_DEVICE(item->data));
        // Drops the list's references after the visits, so a visitor that keeps a device must take
        // its own.
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return started;
}

// A monitor that cannot start visits nothing, which leaves the answer false, the same as for an
// empty list.
bool gstDeviceFound(const QString& deviceClass) {
    bool found = false;
    visitListedDevices(deviceClass, [&found](GstDevice*) { found = true; });
    return found;
}

}  // namespace veltro::plugins
