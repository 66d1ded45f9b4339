// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gst/gst.h>

#include "webrtc_cameras.h"

#include "gst_device_probe.h"
#include "platform/webrtc.h"
#include "webrtc_parse_bin.h"

#include <memory>

namespace veltro::plugins {

// The description is parsed anew on each call of the returned source, so a bad one shows up only
// then.
CameraSource describedCamera(const QString& description) {
    return [description] { return parseBin(description); };
}

QList<CameraSource> listedCameras() {
    QList<CameraSource> cameras;
    visitListedDevices(QStringLiteral("Video/Source"), [&cameras](GstDevice* listed) {
        // The device list is freed after the visits, so each source takes its own reference;
        // copies of the source share it, and the last one releases it.
        const std::shared_ptr<GstDevice> device(GST_DEVICE(gst_object_ref(listed)),
                                                [](GstDevice* held) { gst_object_unref(held); });
        cameras << [device] {
            GstElement* source = gst_device_create_element(device.get(), nullptr);
            if (!source) throw platform::WebRtcError("the camera cannot be opened");
            return source;
        };
    });
    return cameras;
}

}  // namespace veltro::plugins
