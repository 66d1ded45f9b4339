#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace veltro::platform {

class VideoFrameSink;

// One ICE candidate as the signalling carries it.
struct IceCandidate {
    QString candidate;
    QString sdpMid;
    int sdpMLineIndex = 0;
};

enum class PeerConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class MediaKind { Audio, Video };

class WebRtcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What has reached one side of a call so far: decoded audio buffers and video frames.
struct MediaCounters {
    qint64 audioBuffers = 0;
    qint64 videoFrames = 0;
};

// One peer connection with the local stream it sends. Every operation that waits fails with
// WebRtcError. The handlers are called on the thread that made the connection.
class PeerConnection {
public:
    struct Handlers {
        // A local candidate; its sdpMid is the mid of its line in the local description.
        std::function<void(const IceCandidate&)> localCandidate;
        std::function<void(MediaKind)> remoteTrack;
        std::function<void(PeerConnectionState)> connectionState;
    };

    virtual ~PeerConnection() = default;

    virtual void setHandlers(Handlers handlers) = 0;
    // Where the own camera's frames and the peer's decoded video go; set before addLocalMedia.
    // Either may be null. Both outlive the connection, or at least its close().
    virtual void setVideoSinks(VideoFrameSink* local, VideoFrameSink* remote) = 0;
    // Captures the local stream for constraints such as {"audio": true, "video": false} or
    // {"audio": true, "video": {"facingMode": "user"}} and adds all of its tracks.
    virtual QCoro::Task<void> addLocalMedia(QJsonObject constraints) = 0;
    virtual QCoro::Task<QString> createOffer() = 0;
    virtual QCoro::Task<QString> createAnswer() = 0;
    // `type` is "offer" or "answer".
    virtual QCoro::Task<void> setLocalDescription(QString type, QString sdp) = 0;
    virtual QCoro::Task<void> setRemoteDescription(QString type, QString sdp) = 0;
    virtual QCoro::Task<void> addIceCandidate(IceCandidate candidate) = 0;
    // Whether the first local track of `kind` is enabled; none without such a track.
    virtual std::optional<bool> localTracksEnabled(MediaKind kind) const = 0;
    virtual void setLocalTracksEnabled(MediaKind kind, bool enabled) = 0;
    virtual void switchCamera() = 0;
    virtual MediaCounters received() const = 0;
    // Stops the local tracks and the connection; no handler is called afterwards.
    virtual void close() = 0;
};

// Peer connections, capture and video views for calls.
class WebRtc {
public:
    static constexpr const char* registrationName = "webrtc";
    virtual ~WebRtc() = default;

    // `configuration` is {"iceServers": [...], "sdpSemantics": "unified-plan"}, each ICE server
    // as the server named it ({"urls", "username"?, "credential"?}).
    virtual std::unique_ptr<PeerConnection> createPeerConnection(QJsonObject configuration) = 0;
};

}  // namespace veltro::platform
