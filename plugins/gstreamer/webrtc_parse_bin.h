#pragma once

#include <QString>

typedef struct _GstElement GstElement;

namespace veltro::plugins {

// A bin built from a pipeline description (gst-launch syntax), its unlinked pads ghosted
// ("src", "sink"); a floating reference. Throws platform::WebRtcError when it cannot be built.
GstElement* parseBin(const QString& description);

}  // namespace veltro::plugins
