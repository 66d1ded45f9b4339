// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gst/gst.h>

#include "webrtc_plugin.h"

#include "webrtc_peer_connection.h"

namespace veltro::plugins {

GstWebRtc::GstWebRtc(GstWebRtcSettings settings) : m_settings(std::move(settings)) {}

std::unique_ptr<platform::PeerConnection> GstWebRtc::createPeerConnection(
    QJsonObject configuration) {
    GError* error = nullptr;
    // GStreamer is started with the first connection, not with this object; once it is
    // initialised, further calls just succeed.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        // Copied into a std::string, because the text is freed with the error before the throw.
        const std::string message = error ? error->message : "GStreamer cannot start";
        if (error) g_error_free(error);
        throw platform::WebRtcError(message);
    }
    return std::make_unique<GstPeerConnection>(m_settings, configuration);
}

}  // namespace veltro::plugins
