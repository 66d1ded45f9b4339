#pragma once

#include "features/calls/data/call_state.h"
#include "features/media/video/video_renderer.h"
#include "platform/webrtc.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class CallSignalling;
namespace platform {
class Permissions;
}

struct CallSettings {
    std::chrono::milliseconds ringTimeout{35000};  // unanswered or unconnected calls give up
    std::chrono::milliseconds tickInterval{1000};  // elapsed time of a running call
    std::chrono::milliseconds idleAfterEnd{1200};  // an ended call shows this long
};

// The ICE servers the server names, each an object as it came.
using IceServersSource = std::function<QCoro::Task<QJsonArray>()>;

struct CallServiceInputs {
    std::shared_ptr<CallSignalling> signalling;    // none: no call can start
    platform::WebRtc* webRtc = nullptr;            // none: no call can start
    platform::Permissions* permissions = nullptr;  // none: nothing to ask, always granted
    IceServersSource iceServers;                   // none: no ICE servers
    QString userId;
};

// The one call the signed-in user can have at a time: permissions, the peer connection, the
// signalling in both directions and every state the screens show.
//
// Every wait may come back to another call: work resumes only while the call it started for is
// still the current one (its generation), and otherwise drops what it made. Handlers of a peer
// connection act only on the call that made it.
class CallService : public QObject {
    Q_OBJECT
public:
    using Inputs = CallServiceInputs;

    explicit CallService(Inputs inputs = {}, CallSettings settings = {}, QObject* parent = nullptr);
    ~CallService() override;

    // The service of the session that `context`'s engine shows; an inert one where no session's
    // providers are installed.
    static CallService& forObject(const QObject* context);

    // Listens to the signalling's frames.
    void start();
    // Drops a call under way without any message and publishes nothing more.
    void dispose();

    const CallState& state() const { return m_state; }

    // Has the microphone and camera looked for ahead, so that a call the user starts later
    // need not wait for the look.
    void preparePermissions();
    // Checks the microphone, and the camera when `video` is set.
    QCoro::Task<CallPermissionResult> checkCallPermissions(bool video);
    // True when the call was offered to the peer.
    QCoro::Task<bool> startCall(QString chatId, QString userId, QString peerName, bool video);
    QCoro::Task<void> accept();
    QCoro::Task<void> reject(std::optional<QString> reason = std::nullopt);
    QCoro::Task<void> hangup(std::optional<QString> reason = std::nullopt);
    void toggleMic();
    void toggleCam();
    void switchCamera();

    // What the current call's peer connection has received; zero without one.
    platform::MediaCounters received() const;

    // The own camera and the peer's video of the current call; without a stream otherwise.
    VideoRenderer& localRenderer() { return m_localRenderer; }
    VideoRenderer& remoteRenderer() { return m_remoteRenderer; }

signals:
    void stateChanged(const veltro::CallState& state);

private:
    using PeerPtr = std::shared_ptr<platform::PeerConnection>;

    void onFrame(const QJsonObject& frame);
    void onIncoming(const QJsonObject& payload);
    QCoro::Task<void> onAccepted(quint64 generation, PeerPtr peer);
    QCoro::Task<void> onOffer(quint64 generation, PeerPtr peer, QString sdp);
    QCoro::Task<void> onAnswer(quint64 generation, PeerPtr peer, QString sdp);
    void onRemoteCandidate(const QJsonObject& candidate);
    QCoro::Task<void> drainEarlyCandidates(quint64 generation, PeerPtr peer);
    void onConnectionState(quint64 generation, platform::PeerConnectionState state);
    void onConnected();

    // Builds the connection of the call `generation` with the local stream; none when the call
    // changed meanwhile (what was built is closed). Fails as set-up fails.
    QCoro::Task<PeerPtr> setupPeer(quint64 generation, bool video);
    bool isCurrent(quint64 generation) const { return !m_disposed && generation == m_generation; }
    bool isSameCall(const QJsonObject& payload) const;
    void refuseBusy(const QString& callId, const QString& chatId);
    void startRing();
    void teardown();
    void end(const QString& reason);
    void publish(CallState state);
    void toggleTracks(platform::MediaKind kind);

    Inputs m_inputs;
    CallSettings m_settings;
    CallState m_state;
    quint64 m_generation = 0;  // a new value for every call and after every teardown
    bool m_started = false;
    bool m_disposed = false;
    PeerPtr m_peer;
    bool m_remoteDescriptionSet = false;
    QList<platform::IceCandidate> m_earlyCandidates;
    QTimer m_ringTimer;
    QTimer m_tickTimer;
    QElapsedTimer m_connectedClock;  // valid once the connection came up
    // Why this side is hanging up (a failure, a time-out), while its hang-up is on its way: the
    // peer's end of the same call arriving meanwhile must not pass it off as an ordinary end.
    std::optional<QString> m_endingWith;
    VideoRenderer m_localRenderer;
    VideoRenderer m_remoteRenderer;
};

}  // namespace veltro
