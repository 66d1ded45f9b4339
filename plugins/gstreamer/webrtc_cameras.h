#pragma once

#include <QList>
#include <QString>

#include <functional>

typedef struct _GstElement GstElement;

namespace veltro::plugins {

// Makes the source element of one camera, a floating reference with a "src" pad; throws
// platform::WebRtcError when it cannot.
using CameraSource = std::function<GstElement*()>;

// A camera given as a pipeline description (gst-launch syntax), e.g. "v4l2src device=/dev/video2".
CameraSource describedCamera(const QString& description);

// The video sources GStreamer's device monitor lists, in its order.
QList<CameraSource> listedCameras();

}  // namespace veltro::plugins
