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

    GstWebRtcSettings m_settings;
    std::shared_ptr<Shared> m_shared;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    GstElement* m_microphoneVolume = nullptr;  // held by the pipeline
    GstElement* m_cameraValve = nullptr;
};

}  // namespace veltro::plugins
