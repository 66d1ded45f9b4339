#pragma once

#include "platform/webrtc.h"
#include "webrtc_cameras.h"

#include <QString>
#include <QStringList>

namespace veltro::plugins {

struct GstWebRtcSettings {
    // Pipeline descriptions (gst-launch syntax) of the capture and the playback.
    QString microphone = QStringLiteral("autoaudiosrc");
    QString camera = QStringLiteral("autovideosrc");
    QString speaker = QStringLiteral("autoaudiosink");
    // The cameras a call switches between, in order, asked for at each switch; the one it
    // started with (`camera`) counts as the first of them.
    std::function<QList<CameraSource>()> cameras = listedCameras;
    // The addresses ICE gathers on, these alone and with no port mapping (tests pin 127.0.0.1).
    // Empty: the host's own, or 127.0.0.1 on a host with no other network.
    QStringList iceAddresses;
};

// Peer connections over GStreamer's webrtcbin: Opus audio and VP8 video, ICE by libnice.
class GstWebRtc final : public platform::WebRtc {
public:
    explicit GstWebRtc(GstWebRtcSettings settings = {});

    std::unique_ptr<platform::PeerConnection> createPeerConnection(
        QJsonObject configuration) override;

private:
    GstWebRtcSettings m_settings;
};

}  // namespace veltro::plugins
