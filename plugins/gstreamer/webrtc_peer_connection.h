#pragma once

#include "platform/webrtc.h"
#include "webrtc_plugin.h"

#include <QObject>

#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace veltro::plugins {

// One webrtcbin in its own pipeline. GStreamer calls back on its own threads; every callback is
// carried over to the thread that made the connection before it touches anything here.
class GstPeerConnection final : public platform::PeerConnection {
public:
    GstPeerConnection(const GstWebRtcSettings& settings, const QJsonObject& configuration);
    ~GstPeerConnection() override;

    void setHandlers(Handlers handlers) override;
    void setVideoSinks(platform::VideoFrameSink* local, platform::VideoFrameSink* remote) override;
    QCoro::Task<void> addLocalMedia(QJsonObject constraints) override;
    QCoro::Task<QString> createOffer() override;
    QCoro::Task<QString> createAnswer() override;
    QCoro::Task<void> setLocalDescription(QString type, QString sdp) override;
    QCoro::Task<void> setRemoteDescription(QString type, QString sdp) override;
    QCoro::Task<void> addIceCandidate(platform::IceCandidate candidate) override;
    std::optional<bool> localTracksEnabled(platform::MediaKind kind) const override;
    void setLocalTracksEnabled(platform::MediaKind kind, bool enabled) override;
    void switchCamera() override;
    platform::MediaCounters received() const override;
    void close() override;

    struct Shared;

private:
    QCoro::Task<QString> createDescription(const char* signal, const char* field);
    QCoro::Task<void> applyDescription(const char* signal, QString type, QString sdp);
    void requireOpen() const;
    // Puts `source` (floating or not) in front of the camera branch; false when it cannot link.
    bool plugCamera(GstElement* source);
    // Stops the current camera and takes it out; the reference returned is the caller's.
    GstElement* unplugCamera();
    // Plugs `source` and starts it with the pipeline; false (and out again) when it cannot.
    bool startCamera(GstElement* source);

    GstWebRtcSettings m_settings;
    std::shared_ptr<Shared> m_shared;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    GstElement* m_microphoneVolume = nullptr;  // held by the pipeline
    GstElement* m_cameraValve = nullptr;
    GstElement* m_camera = nullptr;  // the source in front of m_cameraInput
    GstPad* m_cameraInput = nullptr;
    qsizetype m_cameraIndex = 0;  // in the settings' cameras; the first is where a call starts
};

}  // namespace veltro::plugins
