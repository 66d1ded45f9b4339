#pragma once

#include <QString>

namespace veltro::plugins {

// The "a=mid:" of media line `mlineIndex` (0 first) in a session description; empty when that
// line or its mid is missing.
QString sdpMidOfLine(const QString& sdp, int mlineIndex);

}  // namespace veltro::plugins
