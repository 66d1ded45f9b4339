// Stand-ins for the call service's peer connection, permissions and signalling: every step is
// recorded, any step can be held until the test lets it go, and any step can fail.
#pragma once

#include "features/calls/data/call_signalling.h"
#include "platform/permissions.h"
#include "platform/video_output.h"
#include "platform/webrtc.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace veltro::test {

// Holds a step until opened.
class Gate : public QObject {
    Q_OBJECT
public:
    // Open by default, so a test that never touches the gate sees the step go straight through.
    bool closed = false;
    // Looks at the flag once, on entry. A step that arrives while the gate is closed waits for the
    // signal, and one open() lets every waiting step go; a step that arrives at an open gate does
    // not suspend.
    QCoro::Task<void> pass() {
        if (closed) co_await qCoro(this, &Gate::opened);
    }
    void open() {
        // The flag is cleared before the signal, so whatever runs because of the signal and comes
        // to pass() again finds the gate open instead of waiting for a second open().
        closed = false;
        emit opened();
    }
signals:
    void opened();
};

// What one fake peer connection was asked, and the handlers it was given first.
struct FakePeerRecord {
    QJsonObject configuration;
    QJsonObject constraints;
    QStringList steps;  // "createOffer", "setLocal offer", "addIce <candidate>", "close", ...
    platform::PeerConnection::Handlers handlers;  // as set now
    platform::PeerConnection::Handlers attached;  // the first ones set, kept after any reset
    bool audioEnabled = true;
    bool videoEnabled = true;
    // Set by addLocalMedia from its constraints; until then localTracksEnabled has no answer for
    // video.
    bool hasVideo = false;
    bool closed = false;
    // Makes addIceCandidate throw after it has recorded its step, so refused candidates still show
    // in steps.
    bool failAddIce = false;
    // Holds setRemoteDescription alone; the other steps of the connection finish without waiting.
    Gate remoteDescriptionGate;
    // Both views are borrowed pointers, kept as setVideoSinks was given them and null until then.
    platform::VideoFrameSink* localView = nullptr;
    platform::VideoFrameSink* remoteView = nullptr;

    // Plays the part of the real connection reporting a state. It goes through the handlers set
    // now, so once they have been reset it does nothing; the copies in attached can still be
    // called to play an event that comes late.
    void connect(platform::PeerConnectionState state) {
        if (handlers.connectionState) handlers.connectionState(state);
    }
    void remoteTrack(platform::MediaKind kind) {
        if (handlers.remoteTrack) handlers.remoteTrack(kind);
    }
    void gather(const QString& candidate, const QString& mid, int line) {
        if (handlers.localCandidate) handlers.localCandidate({candidate, mid, line});
    }
};

// Keeps nothing of its own: all it is told goes into a record shared with FakeWebRtc, so a test
// can read the steps and the closed flag even after the connection has been destroyed.
class FakePeerConnection final : public platform::PeerConnection {
public:
    explicit FakePeerConnection(std::shared_ptr<FakePeerRecord> record) : m(std::move(record)) {}

    void setHandlers(Handlers handlers) override {
        // The connectionState handler marks whether the first set has been kept: a set without one
        // leaves attached to be overwritten by the next. The copy has to come before the move
        // below, which empties the argument.
        if (!m->attached.connectionState) m->attached = handlers;
        m->handlers = std::move(handlers);
    }
    void setVideoSinks(platform::VideoFrameSink* local, platform::VideoFrameSink* remote) override {
        m->localView = local;
        m->remoteView = remote;
    }
    QCoro::Task<void> addLocalMedia(QJsonObject constraints) override {
        m->constraints = constraints;
        // Only an object counts as video: {"video": {...}} gives true, while {"video": false} or
        // no such key gives false.
        m->hasVideo = constraints.value("video").isObject();
        m->steps << QStringLiteral("addLocalMedia");
        co_return;
    }
    QCoro::Task<QString> createOffer() override {
        m->steps << QStringLiteral("createOffer");
        // A fixed text, so that a test can follow it to the other end, for example as the step
        // "setRemote offer offer-sdp".
        co_return QStringLiteral("offer-sdp");
    }
    QCoro::Task<QString> createAnswer() override {
        m->steps << QStringLiteral("createAnswer");
        co_return QStringLiteral("answer-sdp");
    }
    // Records the type alone, as "setLocal offer"; the description's text is dropped.
    QCoro::Task<void> setLocalDescription(QString type, QString) override {
        m->steps << QStringLiteral("setLocal ") + type;
        co_return;
    }
    QCoro::Task<void> setRemoteDescription(QString type, QString sdp) override {
        // The coroutine keeps its own share of the record because the connection may be destroyed
        // while the gate holds it. After the wait neither this nor m may be touched. The step is
        // recorded only once the gate lets it through, so its absence from steps shows that it is
        // still held.
        const std::shared_ptr<FakePeerRecord> record = m;
        co_await record->remoteDescriptionGate.pass();
        record->steps << QStringLiteral("setRemote %1 %2").arg(type, sdp);
    }
    QCoro::Task<void> addIceCandidate(platform::IceCandidate candidate) override {
        m->steps << QStringLiteral("addIce ") + candidate.candidate;
        if (m->failAddIce) throw platform::WebRtcError("bad candidate");
        co_return;
    }
    // No value means there is no local track of that kind. Audio has an answer from the start,
    // even before addLocalMedia.
    std::optional<bool> localTracksEnabled(platform::MediaKind kind) const override {
        if (kind == platform::MediaKind::Video) {
            if (!m->hasVideo) return std::nullopt;
            return m->videoEnabled;
        }
        return m->audioEnabled;
    }
    // Changes the flag without adding to steps, so tests read the flags themselves.
    void setLocalTracksEnabled(platform::MediaKind kind, bool enabled) override {
        (kind == platform::MediaKind::Video ? m->videoEnabled : m->audioEnabled) = enabled;
    }
    void switchCamera() override { m->steps << QStringLiteral("switchCamera"); }
    platform::MediaCounters received() const override { return {}; }
    // Each call adds a step, so closing twice shows as two "close" entries although the flag looks
    // the same.
    void close() override {
        m->closed = true;
        m->steps << QStringLiteral("close");
    }

private:
    std::shared_ptr<FakePeerRecord> m;
};

class FakeWebRtc final : public platform::WebRtc {
public:
    // One record for each connection made, in order of creation, kept for the life of this object.
    std::vector<std::shared_ptr<FakePeerRecord>> peers;
    bool fail = false;

    std::unique_ptr<platform::PeerConnection> createPeerConnection(
        QJsonObject configuration) override {
        // Thrown before a record is made, so a failed attempt leaves peers as it was.
        if (fail) throw platform::WebRtcError("no media");
        auto record = std::make_shared<FakePeerRecord>();
        record->configuration = configuration;
        peers.push_back(record);
        return std::make_unique<FakePeerConnection>(record);
    }
    // Needs at least one connection to have been created: back() on an empty vector is undefined.
    FakePeerRecord& last() { return *peers.back(); }
};

class FakePermissions final : public platform::Permissions {
public:
    platform::PermissionStatus microphone = platform::PermissionStatus::Granted;
    platform::PermissionStatus camera = platform::PermissionStatus::Granted;
    // One gate for both kinds: while it is closed, microphone and camera requests wait alike.
    Gate gate;
    QStringList asked;
    int settingsOpened = 0;

    QCoro::Task<platform::PermissionStatus> request(platform::PermissionKind kind) override {
        // The question is recorded before the gate and the answer read after it. A test can
        // therefore see that a request is pending, change microphone or camera, and then open the
        // gate to deliver the new answer.
        asked << (kind == platform::PermissionKind::Camera ? "camera" : "microphone");
        co_await gate.pass();
        co_return kind == platform::PermissionKind::Camera ? camera : microphone;
    }
    void openAppSettings() override { ++settingsOpened; }
};

// Records every message as {"type", "callId", "chatId", ...}. A linked peer receives what the
// server would relay to it, on the next turn of the event loop.
class FakeSignalling final : public CallSignalling {
    Q_OBJECT
public:
    // In the order sent, including ICE candidates and requests whose reply is going to be an
    // error.
    QList<QJsonObject> sent;
    QSet<QString> failing;  // types whose reply is an error
    Gate replies;           // holds every reply while closed
    // Borrowed, and one way: for messages to pass in both directions each side must point at the
    // other. When null, messages are recorded and go no further.
    FakeSignalling* peer = nullptr;
    QString userId;
    int ids = 0;

    QStringList sentTypes() const {
        QStringList types;
        for (const QJsonObject& m : sent) types << m.value("type").toString();
        return types;
    }
    // Searches from the newest message back, and gives an empty object when none of that type was
    // sent.
    QJsonObject lastOf(const QString& type) const {
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->value("type") == type) return *it;
        return {};
    }
    // Delivers an event as if the server had sent it. relay() uses it on the peer, and a test can
    // call it directly to play a server with no second client.
    void push(const QString& type, QJsonObject payload) {
        emit events(QJsonObject{{"type", type}, {"payload", payload}});
    }

    QCoro::Task<void> invite(QString callId, QString chatId, bool video) override {
        return request(
            {{"type", "call_invite"}, {"callId", callId}, {"chatId", chatId}, {"video", video}});
    }
    QCoro::Task<void> accept(QString callId, QString chatId) override {
        return request({{"type", "call_accept"}, {"callId", callId}, {"chatId", chatId}});
    }
    QCoro::Task<void> reject(QString callId, QString chatId, QString reason) override {
        return request(
            {{"type", "call_reject"}, {"callId", callId}, {"chatId", chatId}, {"reason", reason}});
    }
    QCoro::Task<void> offer(QString callId, QString chatId, QString sdp) override {
        return request(
            {{"type", "call_offer"}, {"callId", callId}, {"chatId", chatId}, {"sdp", sdp}});
    }
    QCoro::Task<void> answer(QString callId, QString chatId, QString sdp) override {
        return request(
            {{"type", "call_answer"}, {"callId", callId}, {"chatId", chatId}, {"sdp", sdp}});
    }
    QCoro::Task<void> hangup(QString callId, QString chatId, std::optional<QString> reason,
                             std::optional<qint64> durationMs) override {
        // An absent reason or duration leaves its key out instead of writing null, so a test can
        // tell "not given" from any value.
        QJsonObject m{{"type", "call_hangup"}, {"callId", callId}, {"chatId", chatId}};
        if (reason) m.insert("reason", *reason);
        if (durationMs) m.insert("durationMs", *durationMs);
        return request(m);
    }
    // Goes round request() because a candidate has no reply to wait for: neither the replies gate
    // nor the failing set affects it.
    void ice(QString callId, QString chatId, platform::IceCandidate candidate) override {
        const QJsonObject m{{"type", "call_ice"},
                            {"callId", callId},
                            {"chatId", chatId},
                            {"candidate", QJsonObject{{"candidate", candidate.candidate},
                                                      {"sdpMid", candidate.sdpMid},
                                                      {"sdpMLineIndex", candidate.sdpMLineIndex}}}};
        sent << m;
        relay(m);
    }
    // The user id keeps the ids of two linked fakes apart: user "a" makes "a-call-1", then
    // "a-call-2", while "b" starts at "b-call-1".
    QString newCallId() override { return QStringLiteral("%1-call-%2").arg(userId).arg(++ids); }

private:
    // Recorded and relayed before the reply is awaited, so the peer may act on a message whose
    // sender is still waiting, or is about to be told that it failed.
    QCoro::Task<void> request(QJsonObject message) {
        sent << message;
        relay(message);
        const QString type = message.value("type").toString();
        co_await replies.pass();
        // Looked up after the gate, so a test can decide on failure while the reply is held. For
        // an invite the error reads "call_invite error: {}".
        if (failing.contains(type)) throw std::runtime_error(type.toStdString() + " error: {}");
    }

    // As the server relays a message to the other member of the dialog.
    void relay(QJsonObject message) {
        if (!peer) return;
        static const QHash<QString, QString> events{
            {"call_invite", "call_incoming"}, {"call_accept", "call_accepted"},
            {"call_reject", "call_rejected"}, {"call_offer", "call_offer"},
            {"call_answer", "call_answer"},   {"call_ice", "call_ice"},
            {"call_hangup", "call_ended"}};
        // take() also removes the type from the message, leaving only the payload; push() puts the
        // event's name beside it. A "call_hangup" thus arrives as "call_ended" with its callId,
        // chatId and any reason.
        const QString event = events.value(message.take("type").toString());
        // The callee learns who is calling from this field alone, since the invite itself does not
        // name its sender.
        if (event == QLatin1String("call_incoming")) message.insert("fromUserId", userId);
        // The peer is the timer's context object, so if it is destroyed before the next turn the
        // delivery is dropped. The message is captured by value because this call has returned by
        // then.
        QTimer::singleShot(0, peer,
                           [target = peer, event, message] { target->push(event, message); });
    }
};

}  // namespace veltro::test
