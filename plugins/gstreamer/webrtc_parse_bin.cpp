// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gst/gst.h>

#include "webrtc_parse_bin.h"

#include "platform/webrtc.h"

namespace veltro::plugins {

GstElement* parseBin(const QString& description) {
    GError* error = nullptr;
    GstElement* bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (error) {
        const QString message = QString::fromUtf8(error->message);
        g_error_free(error);
        if (bin) gst_object_unref(bin);
        throw platform::WebRtcError(("cannot build " + description + ": " + message).toStdString());
    }
    return bin;
}

}  // namespace veltro::plugins
