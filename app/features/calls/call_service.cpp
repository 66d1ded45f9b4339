/*
 * Runs one audio or video call at a time as a state machine. After start() connects the
 * signalling, frames enter through onFrame and user actions through the public methods; both
 * report through publish. Each new call and each teardown raises m_generation, and coroutines and
 * peer handlers keep the number they began with, so they stop once it is outdated. The caller's
 * offer follows the callee's acceptance, and the connected peer makes the call Active. A finished
 * call goes through end(), which frees the peer, shows Ended for a while and returns to Idle.
 */
#include "features/calls/call_service.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/calls/calls_providers.h"
#include "features/calls/data/call_signalling.h"
#include "platform/permissions.h"

#include <QJsonValue>

namespace veltro {

namespace {
using platform::MediaKind;
using platform::PeerConnectionState;
using platform::PermissionKind;
using platform::PermissionStatus;

// Ids arrive as text or as numbers; anything else is no id.
std::optional<QString> idText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    // The number 42 becomes "42" and so equals the same id sent as text in another frame.
    if (value.isDouble()) return QString::number(value.toInteger());
    return std::nullopt;
}

// A restricted permission counts as permanently denied; a status without a case of its own is a
// plain denial.
CallPermissionResult permissionResult(PermissionStatus status) {
    switch (status) {
        case PermissionStatus::Granted:
            return CallPermissionResult::Granted;
        case PermissionStatus::PermanentlyDenied:
        case PermissionStatus::Restricted:
            return CallPermissionResult::PermanentlyDenied;
        default:
            return CallPermissionResult::Denied;
    }
}

// Both kinds of call ask for audio; "video" is either an object asking for the user-facing camera
// or false.
QJsonObject mediaConstraints(bool video) {
    return QJsonObject{
        {"audio", true},
        {"video", video ? QJsonValue(QJsonObject{{"facingMode", "user"}}) : QJsonValue(false)}};
}
}  // namespace

CallService::CallService(Inputs inputs, CallSettings settings, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_settings(settings) {
    // Fires once per start: a call that has not become Active in time is hung up with the reason
    // "timeout".
    m_ringTimer.setSingleShot(true);
    m_ringTimer.setInterval(m_settings.ringTimeout);
    connect(&m_ringTimer, &QTimer::timeout, this,
            [this] { startDetached(hangup(QStringLiteral("timeout"))); });
    m_tickTimer.setInterval(m_settings.tickInterval);
    connect(&m_tickTimer, &QTimer::timeout, this, [this] {
        // The elapsed time is read from the clock rather than counted in ticks, so late ticks add
        // no error.
        CallState next = m_state;
        next.elapsed = std::chrono::milliseconds(m_connectedClock.elapsed());
        publish(next);
    });
}

CallService::~CallService() {
    dispose();
}

// Gives a usable reference in every case: without a provider's service the caller gets one shared
// object without inputs, whose start() does nothing and whose startCall() returns false.
CallService& CallService::forObject(const QObject* context) {
    if (CallService* service = CallsProviders::serviceFor(context)) return *service;
    static CallService inert;
    return inert;
}

void CallService::start() {
    // A second connection would deliver each frame twice.
    if (m_started || m_disposed || !m_inputs.signalling) return;
    m_started = true;
    connect(m_inputs.signalling.get(), &CallSignalling::events, this, &CallService::onFrame);
}

// The destructor runs this again, hence the early return. Frames are cut off before the teardown,
// and once m_disposed is set publish drops further states, so no stateChanged follows.
void CallService::dispose() {
    if (m_disposed) return;
    if (m_inputs.signalling) disconnect(m_inputs.signalling.get(), nullptr, this, nullptr);
    teardown();
    m_disposed = true;
}

platform::MediaCounters CallService::received() const {
    return m_peer ? m_peer->received() : platform::MediaCounters{};
}

void CallService::preparePermissions() {
    if (m_inputs.permissions && !m_disposed) m_inputs.permissions->prepare();
}

// Asks for the camera only when the call has video and the microphone was granted, so a refused
// microphone brings no second prompt. Without a permissions object the answer is Granted.
QCoro::Task<CallPermissionResult> CallService::checkCallPermissions(bool video) {
    platform::Permissions* permissions = m_inputs.permissions;
    if (!permissions) co_return CallPermissionResult::Granted;
    QCoro::Task<PermissionStatus> askingMicrophone =
        permissions->request(PermissionKind::Microphone);
    const CallPermissionResult microphone = permissionResult(co_await std::move(askingMicrophone));
    if (microphone != CallPermissionResult::Granted || !video) co_return microphone;
    QCoro::Task<PermissionStatus> askingCamera = permissions->request(PermissionKind::Camera);
    co_return permissionResult(co_await std::move(askingCamera));
}

// Gives true once the invitation is sent, even if the call was hung up or replaced during the
// sending, and false when it was not made or its setup failed.
QCoro::Task<bool> CallService::startCall(QString chatId, QString userId, QString peerName,
                                         bool video) {
    const OwnerGuard self(this);
    if (m_disposed || m_state.phase != CallPhase::Idle) co_return false;
    if (!m_inputs.signalling || !m_inputs.webRtc) co_return false;
    QCoro::Task<CallPermissionResult> checking = checkCallPermissions(video);
    const CallPermissionResult permission = co_await std::move(checking);
    // `gone` is tested before members are read, as the service may have been destroyed while the
    // user was asked.
    if (self.gone() || permission != CallPermissionResult::Granted) co_return false;
    // An incoming call may have come while the user was asked.
    if (m_disposed || m_state.phase != CallPhase::Idle) co_return false;

    const quint64 generation = ++m_generation;
    CallState outgoing;
    outgoing.phase = CallPhase::Outgoing;
    outgoing.callId = m_inputs.signalling->newCallId();
    outgoing.chatId = chatId;
    outgoing.peerUserId = userId;
    outgoing.peerName = peerName;
    outgoing.video = video;
    outgoing.isCaller = true;
    // Published before the peer exists, so the call is visible while the media is set up and a
    // crossing invitation meets the Outgoing phase.
    publish(outgoing);
    // This copy keeps the signalling alive across the awaits, whatever happens to the service.
    const std::shared_ptr<CallSignalling> signalling = m_inputs.signalling;
    try {
        QCoro::Task<PeerPtr> settingUp = setupPeer(generation, video);
        const PeerPtr peer = co_await std::move(settingUp);
        // An empty peer means that the call was ended or replaced during the setup, so there is
        // nothing left to end here.
        if (self.gone() || !peer) co_return false;
        // Sent only with the peer in place, because onFrame ignores an acceptance while m_peer is
        // empty.
        QCoro::Task<void> inviting = signalling->invite(*outgoing.callId, chatId, video);
        co_await std::move(inviting);
    } catch (...) {
        // Without the generation check a late failure would end the call that replaced this one.
        if (!self.gone() && isCurrent(generation)) end(QStringLiteral("failed"));
        co_return false;
    }
    // Offered; the call may have been hung up or given way to the peer's meanwhile.
    if (!self.gone() && isCurrent(generation)) startRing();
    co_return true;
}

QCoro::Task<void> CallService::accept() {
    const OwnerGuard self(this);
    if (m_disposed || m_state.phase != CallPhase::Incoming) co_return;
    // Read, not raised: onIncoming already gave this call its number.
    const quint64 generation = m_generation;
    QCoro::Task<CallPermissionResult> checking = checkCallPermissions(m_state.video);
    const CallPermissionResult permission = co_await std::move(checking);
    // The caller may have hung up, or another accept taken the call, while the user was asked.
    if (self.gone() || !isCurrent(generation) || m_state.phase != CallPhase::Incoming) co_return;
    if (permission != CallPermissionResult::Granted) {
        // The caller is told at once instead of ringing until the timeout.
        QCoro::Task<void> refusing = reject(QStringLiteral("declined"));
        co_await std::move(refusing);
        co_return;
    }
    // The callee gives up too when the connection never comes up.
    startRing();
    publish(m_state.withPhase(CallPhase::Connecting));
    // Copied because m_state may describe another call after an await.
    const CallState call = m_state;
    const std::shared_ptr<CallSignalling> signalling = m_inputs.signalling;
    // The flag carries the failure out of the handler, since C++ allows no co_await inside a catch
    // block.
    bool failed = false;
    try {
        QCoro::Task<PeerPtr> settingUp = setupPeer(generation, call.video);
        const PeerPtr peer = co_await std::move(settingUp);
        if (self.gone() || !peer) co_return;
        // The acceptance makes the caller send its offer, and onFrame drops an offer while m_peer
        // is empty; the peer therefore comes first.
        QCoro::Task<void> accepting = signalling->accept(*call.callId, *call.chatId);
        co_await std::move(accepting);
    } catch (...) {
        failed = true;
    }
    if (failed && !self.gone() && isCurrent(generation)) {
        QCoro::Task<void> hangingUp = hangup(QStringLiteral("failed"));
        co_await std::move(hangingUp);
    }
}

// Ends the call on this side even when the refusal could not be sent; without a call and chat id
// it does nothing.
QCoro::Task<void> CallService::reject(std::optional<QString> reason) {
    const OwnerGuard self(this);
    if (m_disposed || !m_state.callId || !m_state.chatId) co_return;
    const QString why = reason.value_or(QStringLiteral("declined"));
    const quint64 generation = m_generation;
    const std::shared_ptr<CallSignalling> signalling = m_inputs.signalling;
    try {
        QCoro::Task<void> refusing = signalling->reject(*m_state.callId, *m_state.chatId, why);
        co_await std::move(refusing);
    } catch (...) {
    }
    if (!self.gone() && isCurrent(generation)) end(why);
}

QCoro::Task<void> CallService::hangup(std::optional<QString> reason) {
    const OwnerGuard self(this);
    if (m_disposed) co_return;
    const quint64 generation = m_generation;
    if (m_state.callId && m_state.chatId && m_inputs.signalling) {
        // While the hangup is being sent, a call_ended for the same call may arrive; onFrame then
        // ends it with this reason instead of "ended".
        m_endingWith = reason;
        std::optional<qint64> durationMs;
        // The clock runs only from onConnected to teardown, so a call that never connected reports
        // no duration.
        if (m_connectedClock.isValid()) durationMs = m_connectedClock.elapsed();
        const std::shared_ptr<CallSignalling> signalling = m_inputs.signalling;
        try {
            QCoro::Task<void> sending =
                signalling->hangup(*m_state.callId, *m_state.chatId, reason, durationMs);
            co_await std::move(sending);
        } catch (...) {
        }
        // Ended meanwhile (the peer hung up too): a later call is not this one to end.
        if (self.gone() || !isCurrent(generation)) co_return;
    }
    // Also reached when the sending failed: the local side ends regardless.
    end(reason.value_or(QStringLiteral("normal")));
}

void CallService::toggleMic() {
    toggleTracks(MediaKind::Audio);
}
void CallService::toggleCam() {
    toggleTracks(MediaKind::Video);
}

void CallService::switchCamera() {
    if (m_peer) m_peer->switchCamera();
}

// Reads the current setting from the peer, flips it and mirrors it in the state: enabled
// microphone tracks give next = false and micMuted = true. An absent value from the peer changes
// nothing.
void CallService::toggleTracks(MediaKind kind) {
    if (!m_peer) return;
    const std::optional<bool> enabled = m_peer->localTracksEnabled(kind);
    if (!enabled) return;
    const bool next = !*enabled;
    m_peer->setLocalTracksEnabled(kind, next);
    CallState state = m_state;
    (kind == MediaKind::Audio ? state.micMuted : state.camOff) = !next;
    publish(state);
}

// --- signalling received ---

void CallService::onFrame(const QJsonObject& frame) {
    const QJsonValue typeValue = frame.value("type");
    const QJsonValue payloadValue = frame.value("payload");
    if (m_disposed || !typeValue.isString() || !payloadValue.isObject()) return;
    // The signalling hands on only the types of `CallSignalling::frameTypes`.
    const QString type = typeValue.toString();
    const QJsonObject payload = payloadValue.toObject();
    if (type == QLatin1String("call_incoming")) {
        onIncoming(payload);
        return;
    }
    // Frames of another or a finished call stop here; only call_incoming may bring a new id.
    if (!isSameCall(payload)) return;
    const QJsonValue sdp = payload.value("sdp");
    if (type == QLatin1String("call_accepted")) {
        // Once per call: a repeated acceptance would start a second negotiation.
        if (m_state.isCaller && m_peer && m_state.phase == CallPhase::Outgoing)
            startDetached(onAccepted(m_generation, m_peer));
    } else if (type == QLatin1String("call_rejected")) {
        end(QStringLiteral("rejected"));
    } else if (type == QLatin1String("call_offer")) {
        // The callee takes offers and the caller takes answers; a frame for the other role, or one
        // whose "sdp" is not text, is ignored.
        if (!m_state.isCaller && m_peer && sdp.isString())
            startDetached(onOffer(m_generation, m_peer, sdp.toString()));
    } else if (type == QLatin1String("call_answer")) {
        if (m_state.isCaller && m_peer && sdp.isString())
            startDetached(onAnswer(m_generation, m_peer, sdp.toString()));
    } else if (type == QLatin1String("call_ice")) {
        const QJsonValue candidate = payload.value("candidate");
        if (candidate.isObject()) onRemoteCandidate(candidate.toObject());
    } else if (type == QLatin1String("call_ended")) {
        end(m_endingWith.value_or(QStringLiteral("ended")));
    }
}

// Compares ids as text; while the state holds no call id nothing matches.
bool CallService::isSameCall(const QJsonObject& payload) const {
    return m_state.callId && idText(payload.value("callId")) == m_state.callId;
}

void CallService::onIncoming(const QJsonObject& payload) {
    const std::optional<QString> callId = idText(payload.value("callId"));
    const std::optional<QString> chatId = idText(payload.value("chatId"));
    const std::optional<QString> fromUserId = idText(payload.value("fromUserId"));
    if (!callId || !chatId || !fromUserId) return;
    // The same invitation delivered again is not a second call.
    if (callId == m_state.callId) return;
    // Ended counts as busy too, so an invitation is refused until the state is back at Idle.
    if (m_state.phase != CallPhase::Idle && m_state.phase != CallPhase::Outgoing) {
        refuseBusy(*callId, *chatId);
        return;
    }
    // Ids compare as text: if "9" and "10" call each other, "9" sorts last. User "9" refuses the
    // invitation from "10", while "10" drops its own call and takes the one from "9", so one call
    // is left.
    if (m_state.phase == CallPhase::Outgoing) {
        // Both called each other: both sides keep the call of the user whose id sorts last.
        if (m_inputs.userId >= *fromUserId) {
            refuseBusy(*callId, *chatId);
            return;
        }
        // No end() here, so the state goes from Outgoing straight to Incoming; the raised
        // generation stops what the dropped startCall still has pending.
        teardown();
    }
    ++m_generation;
    CallState incoming;
    incoming.phase = CallPhase::Incoming;
    incoming.callId = callId;
    incoming.chatId = chatId;
    incoming.peerUserId = fromUserId;
    // Only a JSON true makes a video call; a missing value, a text or a number means audio.
    incoming.video = payload.value("video").isBool() && payload.value("video").toBool();
    publish(incoming);
    startRing();
}

// Works with the ids it is given and leaves m_state alone, so the running call is not disturbed.
// The empty handler ignores a failed sending.
void CallService::refuseBusy(const QString& callId, const QString& chatId) {
    if (!m_inputs.signalling) return;
    QCoro::Task<void> refusing =
        m_inputs.signalling->reject(callId, chatId, QStringLiteral("busy"));
    startDetached(std::move(refusing), [](const QString&) {});
}

QCoro::Task<void> CallService::onAccepted(quint64 generation, PeerPtr peer) {
    const OwnerGuard self(this);
    // Happens before the first await, so the phase has left Outgoing by the time onFrame returns,
    // and a repeated acceptance no longer passes its check.
    publish(m_state.withPhase(CallPhase::Connecting));
    const CallState call = m_state;
    const std::shared_ptr<CallSignalling> signalling = m_inputs.signalling;
    QCoro::Task<QString> offering = peer->createOffer();
    const QString sdp = co_await std::move(offering);
    if (self.gone() || !isCurrent(generation)) co_return;
    // Applied before the offer is sent, as the peer connection can take an answer only to an offer
    // it has already set locally.
    QCoro::Task<void> applying = peer->setLocalDescription(QStringLiteral("offer"), sdp);
    co_await std::move(applying);
    if (self.gone() || !isCurrent(generation)) co_return;
    QCoro::Task<void> sending = signalling->offer(*call.callId, *call.chatId, sdp);
    co_await std::move(sending);
}

// The callee's half of the negotiation. The remote offer must be applied before an answer can be
// created, and the generation is checked after each step because the call may end during any
// await.
QCoro::Task<void> CallService::onOffer(quint64 generation, PeerPtr peer, QString sdp) {
    const OwnerGuard self(this);
    const CallState call = m_state;
    const std::shared_ptr<CallSignalling> signalling = m_inputs.signalling;
    QCoro::Task<void> applying = peer->setRemoteDescription(QStringLiteral("offer"), sdp);
    co_await std::move(applying);
    if (self.gone() || !isCurrent(generation)) co_return;
    QCoro::Task<void> draining = drainEarlyCandidates(generation, peer);
    co_await std::move(draining);
    if (self.gone() || !isCurrent(generation)) co_return;
    QCoro::Task<QString> answering = peer->createAnswer();
    const QString answer = co_await std::move(answering);
    if (self.gone() || !isCurrent(generation)) co_return;
    QCoro::Task<void> applyingAnswer = peer->setLocalDescription(QStringLiteral("answer"), answer);
    co_await std::move(applyingAnswer);
    if (self.gone() || !isCurrent(generation)) co_return;
    QCoro::Task<void> sending = signalling->answer(*call.callId, *call.chatId, answer);
    co_await std::move(sending);
}

// Completes the caller's half; candidates that overtook the answer can be added only now.
QCoro::Task<void> CallService::onAnswer(quint64 generation, PeerPtr peer, QString sdp) {
    const OwnerGuard self(this);
    QCoro::Task<void> applying = peer->setRemoteDescription(QStringLiteral("answer"), sdp);
    co_await std::move(applying);
    if (self.gone() || !isCurrent(generation)) co_return;
    QCoro::Task<void> draining = drainEarlyCandidates(generation, peer);
    co_await std::move(draining);
}

void CallService::onRemoteCandidate(const QJsonObject& json) {
    platform::IceCandidate candidate;
    candidate.candidate = json.value("candidate").toString();
    candidate.sdpMid = json.value("sdpMid").toString();
    candidate.sdpMLineIndex = json.value("sdpMLineIndex").toInt();
    // Candidates can be added only after the remote description, so early ones wait for
    // drainEarlyCandidates. Teardown empties the queue, which keeps them out of a later call.
    if (!m_remoteDescriptionSet || !m_peer) {
        m_earlyCandidates.append(candidate);
        return;
    }
    QCoro::Task<void> adding = m_peer->addIceCandidate(candidate);
    startDetached(std::move(adding), [](const QString&) {});
}

QCoro::Task<void> CallService::drainEarlyCandidates(quint64 generation, PeerPtr peer) {
    const OwnerGuard self(this);
    // Set before the queue is taken: a candidate arriving during the awaits below then goes
    // directly to the peer instead of into a queue that has already been emptied.
    m_remoteDescriptionSet = true;
    const QList<platform::IceCandidate> queued = std::exchange(m_earlyCandidates, {});
    for (const platform::IceCandidate& candidate : queued) {
        // A candidate that fails is skipped and the others still get their turn.
        try {
            QCoro::Task<void> adding = peer->addIceCandidate(candidate);
            co_await std::move(adding);
        } catch (...) {
        }
        if (self.gone() || !isCurrent(generation)) co_return;
    }
}

// --- the peer connection ---

QCoro::Task<CallService::PeerPtr> CallService::setupPeer(quint64 generation, bool video) {
    // Gives an empty pointer when the call is no longer current, and throws when no connection or
    // no local media can be had. m_peer is set only on success.
    const OwnerGuard self(this);
    QJsonArray iceServers;
    if (m_inputs.iceServers) {
        QCoro::Task<QJsonArray> fetching = m_inputs.iceServers();
        iceServers = co_await std::move(fetching);
        if (self.gone() || !isCurrent(generation)) co_return PeerPtr{};
    }
    const QJsonObject configuration{{"iceServers", iceServers}, {"sdpSemantics", "unified-plan"}};
    PeerPtr peer(m_inputs.webRtc->createPeerConnection(configuration));
    if (!peer) throw platform::WebRtcError("no peer connection");
    // The sinks are members of this service, which is why teardown closes the peer before it
    // detaches them.
    peer->setVideoSinks(&m_localRenderer, &m_remoteRenderer);
    // Until m_peer holds the connection teardown cannot reach it, so the early exits below close
    // it themselves.
    try {
        QCoro::Task<void> capturing = peer->addLocalMedia(mediaConstraints(video));
        co_await std::move(capturing);
    } catch (...) {
        peer->close();
        throw;
    }
    if (self.gone() || !isCurrent(generation)) {
        peer->close();
        co_return PeerPtr{};
    }
    if (video) m_localRenderer.attach();
    // The handlers may be called after the service or the call is gone: the QPointer covers the
    // first case, the generation the second.
    QPointer<CallService> service(this);
    platform::PeerConnection::Handlers handlers;
    handlers.localCandidate = [service, generation](const platform::IceCandidate& candidate) {
        if (!service || !service->isCurrent(generation) || !service->m_inputs.signalling) return;
        const CallState& state = service->m_state;
        if (state.callId && state.chatId)
            service->m_inputs.signalling->ice(*state.callId, *state.chatId, candidate);
    };
    handlers.remoteTrack = [service, generation](MediaKind kind) {
        // Only remote video needs a renderer, so an audio track attaches nothing.
        if (service && service->isCurrent(generation) && kind == MediaKind::Video)
            service->m_remoteRenderer.attach();
    };
    handlers.connectionState = [service, generation](PeerConnectionState state) {
        if (service) service->onConnectionState(generation, state);
    };
    peer->setHandlers(std::move(handlers));
    m_peer = peer;
    co_return peer;
}

void CallService::onConnectionState(quint64 generation, PeerConnectionState state) {
    if (!isCurrent(generation)) return;
    if (state == PeerConnectionState::Connected) {
        onConnected();
    } else if (state == PeerConnectionState::Failed || state == PeerConnectionState::Closed) {
        // Failed and Closed end the call, and other states leave it running. The phase check
        // avoids hanging up a call that is already over.
        if (m_state.phase != CallPhase::Ended && m_state.phase != CallPhase::Idle)
            startDetached(hangup(QStringLiteral("failed")));
    }
}

void CallService::onConnected() {
    // A connection may report Connected again; starting over would set the elapsed time back to
    // zero.
    if (m_state.phase == CallPhase::Active) return;
    // Otherwise the timer would hang up the running call as "timeout".
    m_ringTimer.stop();
    m_connectedClock.start();
    CallState active = m_state.withPhase(CallPhase::Active);
    active.elapsed = std::chrono::milliseconds(0);
    publish(active);
    m_tickTimer.start();
}

// --- ending ---

void CallService::startRing() {
    // Starting a running timer begins its interval anew, so accept() leaves the connection the
    // full ringTimeout however long the call has already rung.
    m_ringTimer.start();
}

// Releases what belongs to the call but leaves m_state to its callers: end() and onIncoming()
// publish the next state themselves.
void CallService::teardown() {
    // Raised first, so that whatever the steps below set off already counts as outdated.
    ++m_generation;
    m_ringTimer.stop();
    m_tickTimer.stop();
    m_connectedClock.invalidate();
    m_remoteDescriptionSet = false;
    m_earlyCandidates.clear();
    // The member is emptied before the close, and the handlers are removed first, so our own
    // closing does not come back as a failed connection.
    if (PeerPtr peer = std::exchange(m_peer, nullptr)) {
        try {
            peer->setHandlers({});
            peer->close();
        } catch (...) {
        }
    }
    // After the close: no frame comes in any more.
    m_localRenderer.detach();
    m_remoteRenderer.detach();
}

void CallService::end(const QString& reason) {
    // Cleared here so that the reason of this hangup cannot be used for the next call.
    m_endingWith.reset();
    teardown();
    publish(CallState::ended(reason));
    // An earlier end() may still have its timer running when a new call has begun; the phase check
    // keeps that timer from wiping the new call.
    QTimer::singleShot(m_settings.idleAfterEnd, this, [this] {
        if (m_state.phase == CallPhase::Ended) publish(CallState{});
    });
}

void CallService::publish(CallState state) {
    if (m_disposed) return;
    // Stored before the signal goes out, so a slot that asks the service sees the same state it
    // was handed.
    m_state = std::move(state);
    emit stateChanged(m_state);
}

}  // namespace veltro
