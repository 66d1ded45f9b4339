#pragma once

#include <QString>

namespace veltro::plugins {

// Whether GStreamer's device monitor finds a device of the class ("Audio/Source",
// "Video/Source"); false when GStreamer cannot start.
bool gstDeviceFound(const QString& deviceClass);

}  // namespace veltro::plugins
