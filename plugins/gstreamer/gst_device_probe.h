#pragma once

#include <QString>

#include <functional>

typedef struct _GstDevice GstDevice;

namespace veltro::plugins {

// Hands each device GStreamer's device monitor lists of the class ("Audio/Source",
// "Video/Source") to `visit`, in the monitor's order; false when GStreamer cannot start or no
// device provider of the class can.
bool visitListedDevices(const QString& deviceClass, const std::function<void(GstDevice*)>& visit);

// Whether the device monitor finds a device of the class; false when GStreamer cannot start.
bool gstDeviceFound(const QString& deviceClass);

}  // namespace veltro::plugins
