// The call state machine on a fake peer connection and fake signalling: both directions of a
// call, every way it ends, simultaneous invitations, candidates that arrive early, and the
// time-outs on shortened intervals.
#include "await_task.h"
#include "fake_call_parts.h"
#include "features/calls/call_service.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;
using platform::PeerConnectionState;
using platform::PermissionStatus;
using veltro::test::awaitTask;
using veltro::test::FakePeerRecord;
using veltro::test::FakePermissions;
using veltro::test::FakeSignalling;
using veltro::test::FakeWebRtc;

// Registers the enum with Qt's meta-type system so that addColumn and QFETCH can carry it in test
// data. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(PermissionStatus)

namespace {

// The waits in the tests are tuned to these values: 150 ms must pass without a time-out and 450 ms
// must be long enough for one to have struck. Change the 300 ms and both waits have to move with
// it.
const CallSettings kFast{300ms, 20ms, 100ms};

// One user's service over its own fakes.
struct Side {
    explicit Side(const QString& userId, CallSettings settings = kFast) {
        signalling->userId = userId;
        CallService::Inputs inputs;
        inputs.signalling = signalling;
        inputs.webRtc = &rtc;
        inputs.permissions = &permissions;
        // The lambda captures nothing, so the coroutine it starts depends on no closure that could
        // be gone when it resumes.
        inputs.iceServers = []() -> QCoro::Task<QJsonArray> {
            co_return QJsonArray{QJsonObject{{"urls", "stun:127.0.0.1:3478"}}};
        };
        inputs.userId = userId;
        service = std::make_unique<CallService>(std::move(inputs), settings);
        // Connected before start(), so no state change from then on is missed. Every stateChanged
        // adds an entry, also when the phase stayed the same.
        QObject::connect(service.get(), &CallService::stateChanged,
                         [this](const CallState& s) { phases << s.phase; });
        service->start();
    }

    CallPhase phase() const { return service->state().phase; }
    std::optional<QString> reason() const { return service->state().reason; }
    // The newest connection, so one must have been made already. A test that needs an older
    // connection after a second one came takes it from rtc.peers.
    FakePeerRecord& peer() { return rtc.last(); }
    void push(const QString& type, QJsonObject payload) { signalling->push(type, payload); }
    // Addresses an event to the call the service holds now, overwriting any ids in extra. Both ids
    // are dereferenced unchecked, so it must not be used when idle or once the call has ended, as
    // the ended state no longer has a callId.
    void pushSameCall(const QString& type, QJsonObject extra = {}) {
        extra.insert("callId", *service->state().callId);
        extra.insert("chatId", *service->state().chatId);
        push(type, extra);
    }
    // Runs startCall to its end, so the permission check, the media set-up and the invitation are
    // over on return. The result is true only if the call really went out.
    bool call(bool video = false) {
        return awaitTask(service->startCall("chat-1", "peer-user", "Пётр", video));
    }
    // Delivers an invitation without a caller's name. The default id serves tests with one call;
    // two calls in one test need ids of their own to be told apart.
    void ring(const QString& callId = "theirs-1", bool video = false) {
        push("call_incoming",
             {{"callId", callId}, {"chatId", "chat-1"}, {"fromUserId", "u9"}, {"video", video}});
    }

    FakeWebRtc rtc;
    FakePermissions permissions;
    std::shared_ptr<FakeSignalling> signalling = std::make_shared<FakeSignalling>();
    std::unique_ptr<CallService> service;
    QList<CallPhase> phases;
};

// Builds a candidate in the shape signalling carries. The text comes back in the fake peer's steps
// as "addIce" plus the text, which is how the order of candidates is checked.
QJsonObject candidate(const QString& text) {
    return {{"candidate", text}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}};
}

}  // namespace

// Each test builds its own Side, so no state passes from one to the next. Events pushed in are
// handled synchronously up to the first wait, which is why phases are often compared directly,
// while anything after a coroutine step is polled with the QTRY macros.
class TestCallService : public QObject {
    Q_OBJECT
private slots:
    // Follows the caller's whole path: invitation, acceptance, offer, candidates, answer,
    // connection, hang-up and the return to idle. The state is copied while outgoing because the
    // ids are needed after later steps changed the live one.
    void anOutgoingCallRunsFromInviteToHangUp() {
        Side a("u1");
        QVERIFY(a.call(true));
        const CallState outgoing = a.service->state();
        QCOMPARE(outgoing.phase, CallPhase::Outgoing);
        QCOMPARE(outgoing.peerName, QString("Пётр"));
        QCOMPARE(outgoing.peerUserId, QString("peer-user"));
        QVERIFY(outgoing.isCaller && outgoing.video);
        const QJsonObject invite = a.signalling->lastOf("call_invite");
        QCOMPARE(invite.value("callId").toString(), *outgoing.callId);
        QCOMPARE(invite.value("chatId").toString(), QString("chat-1"));
        QCOMPARE(invite.value("video").toBool(), true);
        QCOMPARE(a.peer().configuration.value("sdpSemantics").toString(), QString("unified-plan"));
        // The one entry comes from the iceServers coroutine in Side, which shows its answer was
        // awaited before the connection was configured.
        QCOMPARE(a.peer().configuration.value("iceServers").toArray().size(), 1);
        QCOMPARE(a.peer().constraints.value("video").toObject().value("facingMode").toString(),
                 QString("user"));

        a.pushSameCall("call_accepted");
        // The phase changes as soon as the acceptance arrives; the offer needs several
        // asynchronous steps and is therefore polled for on the next line.
        QCOMPARE(a.phase(), CallPhase::Connecting);
        QTRY_COMPARE(a.signalling->lastOf("call_offer").value("sdp").toString(),
                     QString("offer-sdp"));
        // Step 0 is skipped, so entries 1 and 2 are compared. The offer must be set as local
        // description after it was created.
        QCOMPARE(a.peer().steps.mid(1, 2), (QStringList{"createOffer", "setLocal offer"}));

        // Local candidates go out with the call's ids and their own line.
        a.peer().gather("candidate:1 1 UDP 1 127.0.0.1 5000 typ host", "video0", 1);
        const QJsonObject ice = a.signalling->lastOf("call_ice");
        QCOMPARE(ice.value("callId").toString(), *outgoing.callId);
        QCOMPARE(ice.value("candidate").toObject().value("sdpMid").toString(), QString("video0"));
        // The line index 1 given to gather() has to come through; a service that filled in a fixed
        // 0 would be caught here.
        QCOMPARE(ice.value("candidate").toObject().value("sdpMLineIndex").toInt(), 1);

        a.pushSameCall("call_answer", {{"sdp", "their-answer"}});
        QTRY_VERIFY(a.peer().steps.contains("setRemote answer their-answer"));
        a.peer().connect(PeerConnectionState::Connected);
        QCOMPARE(a.phase(), CallPhase::Active);
        // Waiting for 40 ms of talk gives the durationMs sent on hanging up a known lower bound.
        QTRY_VERIFY(a.service->state().elapsed >= 40ms);

        awaitTask(a.service->hangup());
        const QJsonObject hangup = a.signalling->lastOf("call_hangup");
        // An ordinary hang-up sends no reason to the peer, although this side's own state records
        // "normal".
        QVERIFY(!hangup.contains("reason"));
        QVERIFY(hangup.value("durationMs").toInteger() >= 40);
        QCOMPARE(a.phase(), CallPhase::Ended);
        QCOMPARE(a.reason(), QString("normal"));
        QVERIFY(a.peer().closed);
        // The ended state has given up its call id, so later events can no longer match this call.
        QVERIFY(!a.service->state().callId);
        // The service leaves Ended by itself after its interval. Comparing with a default state
        // proves that nothing of the old call, such as names, flags or reason, is carried into the
        // next one.
        QTRY_COMPARE(a.phase(), CallPhase::Idle);
        QCOMPARE(a.service->state(), CallState{});
    }

    // Follows the callee's path. The payload is loosely typed on purpose of the check: the numeric
    // ids 42 and 9 must become the strings "42" and "9", and the text "yes" must not count as
    // true.
    void anIncomingCallIsAnsweredAndConnects() {
        Side b("u2");
        b.push("call_incoming",
               {{"callId", "c7"}, {"chatId", 42}, {"fromUserId", 9}, {"video", "yes"}});
        const CallState incoming = b.service->state();
        QCOMPARE(incoming.phase, CallPhase::Incoming);
        QCOMPARE(incoming.chatId, QString("42"));
        QCOMPARE(incoming.peerUserId, QString("9"));
        QVERIFY(!incoming.peerName && !incoming.isCaller);
        QVERIFY2(!incoming.video, "only the boolean true makes a video call");

        awaitTask(b.service->accept());
        QCOMPARE(b.phase(), CallPhase::Connecting);
        QCOMPARE(b.signalling->lastOf("call_accept").value("callId").toString(), QString("c7"));
        // An absent key would give an undefined value, which differs from false, so this also
        // proves that video was explicitly declined in the constraints.
        QCOMPARE(b.peer().constraints.value("video"), QJsonValue(false));

        b.pushSameCall("call_offer", {{"sdp", "their-offer"}});
        QTRY_COMPARE(b.signalling->lastOf("call_answer").value("sdp").toString(),
                     QString("answer-sdp"));
        // Taking everything from step 1 on makes the list exact: an additional or repeated step
        // fails the test as much as a wrong order.
        QCOMPARE(b.peer().steps.mid(1),
                 (QStringList{"setRemote offer their-offer", "createAnswer", "setLocal answer"}));
        b.peer().connect(PeerConnectionState::Connected);
        QCOMPARE(b.phase(), CallPhase::Active);
        // Three entries mean one stateChanged for each transition. The comparison comes directly
        // after connecting, before later updates of the running call could add further entries.
        QCOMPARE(b.phases,
                 (QList<CallPhase>{CallPhase::Incoming, CallPhase::Connecting, CallPhase::Active}));
    }

    // The first column selects the event to stage; the second is the reason the state must end
    // with. They differ where the service translates, as a closed connection ends as "failed" and
    // the user's own hang-up as "normal".
    void eachWayACallEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("sentType");  // what this side tells the peer; "" nothing
        QTest::addColumn<QString>("sentReason");
        QTest::newRow("peer rejects") << "rejected"
                                      << "rejected"
                                      << ""
                                      << "";
        QTest::newRow("peer hangs up") << "ended"
                                       << "ended"
                                       << ""
                                       << "";
        QTest::newRow("connection fails") << "failed"
                                          << "failed"
                                          << "call_hangup"
                                          << "failed";
        // Both sides fail at once: the peer's end overtakes this side's own hang-up.
        QTest::newRow("connection fails, the peer's end comes first") << "failed-peer-first"
                                                                      << "failed"
                                                                      << "call_hangup"
                                                                      << "failed";
        QTest::newRow("connection closes") << "closed"
                                           << "failed"
                                           << "call_hangup"
                                           << "failed";
        QTest::newRow("user hangs up") << "hangup"
                                       << "normal"
                                       << "call_hangup"
                                       << "";
        QTest::newRow("user hangs up, no reply") << "hangup-unanswered"
                                                 << "normal"
                                                 << "call_hangup"
                                                 << "";
    }
    // Brings an audio call to Connecting, stages one ending and checks three things: the reason
    // kept, the connection closed and exactly what the peer was told. An end that came from the
    // peer must not be answered with a hang-up.
    void eachWayACallEnds() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QFETCH(QString, sentType);
        QFETCH(QString, sentReason);
        Side a("u1");
        QVERIFY(a.call());
        a.pushSameCall("call_accepted");
        // Marks where the ending's messages start, so the invitation sent earlier is left out of
        // the comparison.
        const int sentBefore = a.signalling->sent.size();
        // The peer's own word "declined" is not taken over: the row expects "rejected".
        if (how == "rejected") a.pushSameCall("call_rejected", {{"reason", "declined"}});
        if (how == "ended") a.pushSameCall("call_ended");
        if (how == "failed") a.peer().connect(PeerConnectionState::Failed);
        if (how == "closed") a.peer().connect(PeerConnectionState::Closed);
        if (how == "failed-peer-first") {
            // With replies held back, the service's hang-up is sent but stays unanswered. The
            // peer's end arrives in that gap, and the reason must remain "failed" rather than turn
            // into "ended". The call's id is still present then, which pushSameCall relies on.
            a.signalling->replies.closed = true;
            a.peer().connect(PeerConnectionState::Failed);
            QTRY_VERIFY(a.signalling->sentTypes().contains("call_hangup"));
            a.pushSameCall("call_ended");
            a.signalling->replies.open();
        }
        if (how == "hangup") awaitTask(a.service->hangup());
        if (how == "hangup-unanswered") {
            // Signalling refuses the hang-up, yet the call must end locally as usual: the user's
            // wish to leave does not depend on the server's reply.
            a.signalling->failing << "call_hangup";
            awaitTask(a.service->hangup());
        }
        QTRY_COMPARE(a.phase(), CallPhase::Ended);
        QCOMPARE(a.reason(), reason);
        QVERIFY(a.peer().closed);
        QStringList told = a.signalling->sentTypes().mid(sentBefore);
        // The offer follows the acceptance asynchronously, so it may be sent before or after the
        // mark. It is removed to make the comparison independent of that timing.
        told.removeAll("call_offer");
        QCOMPARE(told, sentType.isEmpty() ? QStringList{} : QStringList{sentType});
        if (!sentType.isEmpty()) {
            const QJsonObject sent = a.signalling->lastOf(sentType);
            // A missing reason reads as an empty string, so the rows for the user's hang-up pass
            // here without the key being sent.
            QCOMPARE(sent.value("reason").toString(), sentReason);
            QVERIFY2(!sent.contains("durationMs"), "the call never connected");
        }
    }

    // Sends events that each miss on one point: a foreign callId in the right chat, a type that is
    // no known call event with the right callId, an empty payload, and a payload that is a string
    // instead of an object. The whole state is compared, not just the phase.
    void eventsOfAnotherCallChangeNothing() {
        Side a("u1");
        QVERIFY(a.call());
        const CallState before = a.service->state();
        for (const char* type : {"call_rejected", "call_ended", "call_accepted", "call_answer"})
            a.push(type, {{"callId", "someone-else"}, {"chatId", "chat-1"}, {"sdp", "x"}});
        a.push("message", {{"callId", *before.callId}});
        a.push("call_unknown", {{"callId", *before.callId}});
        a.signalling->push("call_ended", {});
        emit a.signalling->events(QJsonObject{{"type", "call_ended"}, {"payload", *before.callId}});
        // Gives work that an event might have queued time to run before the state is compared.
        QTest::qWait(20);
        QCOMPARE(a.service->state(), before);
    }

    void refusingAnIncomingCall_data() {
        QTest::addColumn<PermissionStatus>("microphone");
        QTest::addColumn<bool>("byUser");
        QTest::newRow("the user refuses") << PermissionStatus::Granted << true;
        QTest::newRow("no microphone on accepting") << PermissionStatus::Denied << false;
        QTest::newRow("microphone restricted") << PermissionStatus::Restricted << false;
    }
    // Pressing reject and accepting without microphone access lead to the same end: the caller
    // hears "declined" and the state ends with that reason.
    void refusingAnIncomingCall() {
        QFETCH(PermissionStatus, microphone);
        QFETCH(bool, byUser);
        Side b("u2");
        b.permissions.microphone = microphone;
        b.ring();
        if (byUser) {
            awaitTask(b.service->reject());
        } else {
            awaitTask(b.service->accept());
        }
        QCOMPARE(b.signalling->lastOf("call_reject").value("reason").toString(),
                 QString("declined"));
        QCOMPARE(b.phase(), CallPhase::Ended);
        QCOMPARE(b.reason(), QString("declined"));
        // No connection was ever made, so access is settled before any media is set up.
        QVERIFY(b.rtc.peers.empty());
    }

    // The camera only matters for video: an audio call is granted although the camera is denied.
    // Limited access is treated as a plain refusal, while Restricted counts as refused for good,
    // like PermanentlyDenied.
    void permissionsMapToTheirResult_data() {
        QTest::addColumn<PermissionStatus>("microphone");
        QTest::addColumn<PermissionStatus>("camera");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("result");
        using P = PermissionStatus;
        QTest::newRow("audio granted")
            << P::Granted << P::Denied << false << int(CallPermissionResult::Granted);
        QTest::newRow("video, no camera")
            << P::Granted << P::Denied << true << int(CallPermissionResult::Denied);
        QTest::newRow("camera forbidden") << P::Granted << P::PermanentlyDenied << true
                                          << int(CallPermissionResult::PermanentlyDenied);
        QTest::newRow("limited microphone")
            << P::Limited << P::Granted << false << int(CallPermissionResult::Denied);
        QTest::newRow("restricted microphone")
            << P::Restricted << P::Granted << true << int(CallPermissionResult::PermanentlyDenied);
    }
    void permissionsMapToTheirResult() {
        QFETCH(PermissionStatus, microphone);
        QFETCH(PermissionStatus, camera);
        QFETCH(bool, video);
        QFETCH(int, result);
        Side a("u1");
        a.permissions.microphone = microphone;
        a.permissions.camera = camera;
        QCOMPARE(int(awaitTask(a.service->checkCallPermissions(video))), result);
        const bool granted = result == int(CallPermissionResult::Granted);
        // startCall must agree with the check: only Granted starts a call. Any other result leaves
        // the service idle, without passing through Ended.
        QCOMPARE(a.call(video), granted);
        QCOMPARE(a.phase(), granted ? CallPhase::Outgoing : CallPhase::Idle);
    }

    void aCallThatCannotBeSetUpEndsFailed_data() {
        QTest::addColumn<bool>("mediaFails");
        QTest::newRow("no media") << true;
        QTest::newRow("invitation refused") << false;
    }
    // Fails the set-up at one of two points, on getting media or on sending the invitation. Both
    // have the same outcome: startCall gives false and the call ends as "failed".
    void aCallThatCannotBeSetUpEndsFailed() {
        QFETCH(bool, mediaFails);
        Side a("u1");
        a.rtc.fail = mediaFails;
        if (!mediaFails) a.signalling->failing << "call_invite";
        QVERIFY(!a.call());
        QCOMPARE(a.phase(), CallPhase::Ended);
        QCOMPARE(a.reason(), QString("failed"));
        // Outgoing appears in both rows, so the calling state is announced before the media is
        // ready and has to be taken back when the set-up fails.
        QCOMPARE(a.phases, (QList<CallPhase>{CallPhase::Outgoing, CallPhase::Ended}));
        // Nothing new starts until the ended call has shown its time.
        QVERIFY(!a.call());
        QTRY_COMPARE(a.phase(), CallPhase::Idle);
        a.rtc.fail = false;
        a.signalling->failing.clear();
        QVERIFY(a.call());
    }

    void aSecondCallerHearsBusy_data() {
        QTest::addColumn<CallPhase>("phase");
        QTest::newRow("incoming") << CallPhase::Incoming;
        QTest::newRow("active") << CallPhase::Active;
        QTest::newRow("ended") << CallPhase::Ended;
    }
    // A service that is ringing, talking or still showing an ended call turns a second invitation
    // away as "busy" and keeps its state unchanged.
    void aSecondCallerHearsBusy() {
        QFETCH(CallPhase, phase);
        Side b("u2");
        b.ring("first");
        if (phase == CallPhase::Active) {
            awaitTask(b.service->accept());
            b.peer().connect(PeerConnectionState::Connected);
        }
        if (phase == CallPhase::Ended) awaitTask(b.service->reject());
        QCOMPARE(b.phase(), phase);
        const CallState before = b.service->state();
        b.ring("second");
        // Polls for the id "second" because in the ended row a call_reject for "first" was already
        // sent and would otherwise be mistaken for this one.
        QTRY_COMPARE(b.signalling->lastOf("call_reject").value("callId").toString(),
                     QString("second"));
        QCOMPARE(b.signalling->lastOf("call_reject").value("reason").toString(), QString("busy"));
        QCOMPARE(b.service->state(), before);
        // The first call's invitation delivered twice is not a second caller.
        if (phase == CallPhase::Incoming) {
            // The repeated invitation carries the id of the call already ringing, so nothing may
            // be sent. Answering "busy" here would reject the very call the user is being shown.
            const int sent = b.signalling->sent.size();
            b.ring("first");
            QCOMPARE(b.signalling->sent.size(), sent);
            QCOMPARE(b.service->state(), before);
        }
    }

    // Both users call each other at the same moment, the invitations crossing on the way.
    void simultaneousInvitationsGiveOneCall() {
        // Two services are joined through their signalling, so each receives what the other sends.
        // In the outcome u1 gives up its own call and rings with that of u2, while u2 keeps
        // calling and rejects the invitation of u1 as busy.
        Side a("u1");
        Side b("u2");
        a.signalling->peer = b.signalling.get();
        b.signalling->peer = a.signalling.get();
        auto aCalling = a.service->startCall("chat-1", "u2", "B", false);
        auto bCalling = b.service->startCall("chat-1", "u1", "A", false);
        QVERIFY(awaitTask(std::move(aCalling)));
        QVERIFY(awaitTask(std::move(bCalling)));
        // Copied now, as it is the id that the other side has to end up with.
        const QString bCall = *b.service->state().callId;
        QTRY_COMPARE(a.phase(), CallPhase::Incoming);
        QCOMPARE(*a.service->state().callId, bCall);
        QCOMPARE(a.service->state().peerUserId, QString("u2"));
        QVERIFY2(!a.signalling->sentTypes().contains("call_hangup"),
                 "the own call is dropped without a word to its callee");
        // The given-up call's connection is the first in the list; the one for the surviving call
        // is made only on accepting.
        QVERIFY(a.rtc.peers.front()->closed);
        QTRY_COMPARE(b.signalling->lastOf("call_reject").value("reason").toString(),
                     QString("busy"));

        // The dropped connection reporting its end late does not end the call that replaced it.
        a.rtc.peers.front()->attached.connectionState(PeerConnectionState::Closed);
        // Leaves time for a wrongly accepted report to take effect before both phases are checked.
        QTest::qWait(20);
        QCOMPARE(a.phase(), CallPhase::Incoming);
        QCOMPARE(b.phase(), CallPhase::Outgoing);

        // From here the surviving call runs as any other: acceptance, offer from u2, answer from
        // u1. Neither side may ever have shown Ended, as that would flash a finished call at the
        // user.
        awaitTask(a.service->accept());
        QTRY_COMPARE(b.phase(), CallPhase::Connecting);
        QTRY_VERIFY(a.signalling->sentTypes().contains("call_answer"));
        QTRY_VERIFY(b.peer().steps.contains("setRemote answer answer-sdp"));
        QCOMPARE(a.phase(), CallPhase::Connecting);
        QVERIFY(!a.phases.contains(CallPhase::Ended));
        QVERIFY(!b.phases.contains(CallPhase::Ended));
    }

    // An incoming call arriving while the user is asked for the microphone stays.
    void aPermissionAnswerNeverOverwritesAnIncomingCall() {
        // The closed gate suspends startCall at the permission request. The invitation then finds
        // the service idle and rings, and when access is granted startCall has to look at the
        // state again and give false.
        Side a("u1");
        a.permissions.gate.closed = true;
        auto calling = a.service->startCall("chat-1", "u2", "B", false);
        a.ring("theirs");
        a.permissions.gate.open();
        QVERIFY(!awaitTask(std::move(calling)));
        QCOMPARE(a.phase(), CallPhase::Incoming);
        QCOMPARE(*a.service->state().callId, QString("theirs"));
        QVERIFY(a.rtc.peers.empty());
        QVERIFY(!a.signalling->sentTypes().contains("call_invite"));
    }

    // The caller hangs up while the callee is still being asked for access.
    void anAcceptOutlivedByItsCallDoesNothing() {
        // accept() is suspended at the permission request while the call ends. Access is granted
        // afterwards, so only a renewed check of the call keeps accept() from opening a connection
        // and answering a call that is gone.
        Side b("u2");
        b.permissions.gate.closed = true;
        b.ring("theirs");
        auto accepting = b.service->accept();
        b.pushSameCall("call_ended");
        QCOMPARE(b.phase(), CallPhase::Ended);
        b.permissions.gate.open();
        awaitTask(std::move(accepting));
        QCOMPARE(b.phase(), CallPhase::Ended);
        QCOMPARE(b.reason(), QString("ended"));
        QVERIFY(b.rtc.peers.empty());
        QVERIFY(!b.signalling->sentTypes().contains("call_accept"));
    }

    // Candidates are kept until the remote description has been applied, then added in order of
    // arrival: "first", "second", "while applying". Only after that are new ones passed straight
    // on, as "late" shows.
    void earlyCandidatesWaitForTheRemoteDescription() {
        Side b("u2");
        b.ring("c1");
        awaitTask(b.service->accept());
        b.pushSameCall("call_ice", {{"candidate", candidate("first")}});
        b.pushSameCall("call_ice", {{"candidate", candidate("second")}});
        // A candidate that is not an object is dropped on arrival; it appears nowhere in the steps
        // compared below.
        b.pushSameCall("call_ice", {{"candidate", "not an object"}});
        QVERIFY(!b.peer().steps.join(',').contains("addIce"));
        // Holds the remote description halfway, so the next candidate arrives after the offer but
        // before the description is in place. It must still be queued behind the earlier two.
        b.peer().remoteDescriptionGate.closed = true;
        b.pushSameCall("call_offer", {{"sdp", "their-offer"}});
        b.pushSameCall("call_ice", {{"candidate", candidate("while applying")}});
        b.peer().failAddIce = true;  // a bad candidate stops none of the others
        b.peer().remoteDescriptionGate.open();
        // The answer goes out even though adding candidates failed, so such a failure does not
        // break off the negotiation.
        QTRY_VERIFY(b.signalling->sentTypes().contains("call_answer"));
        b.pushSameCall("call_ice", {{"candidate", candidate("late")}});
        QTRY_COMPARE(b.peer().steps.last(), QString("addIce late"));
        QCOMPARE(b.peer().steps.mid(1, 4),
                 (QStringList{"setRemote offer their-offer", "addIce first", "addIce second",
                              "addIce while applying"}));
        QCOMPARE(b.phase(), CallPhase::Connecting);
    }

    void unansweredAndUnconnectedCallsTimeOut_data() {
        QTest::addColumn<bool>("caller");
        QTest::addColumn<bool>("answered");
        QTest::newRow("nobody answers the caller") << true << false;
        QTest::newRow("the caller never connects") << true << true;
        QTest::newRow("the callee lets it ring") << false << false;
        QTest::newRow("the callee never connects") << false << true;
    }
    // Covers both roles, each before and after the call was accepted. Also a callee who lets it
    // ring reports the end with call_hangup and not with call_reject.
    void unansweredAndUnconnectedCallsTimeOut() {
        QFETCH(bool, caller);
        QFETCH(bool, answered);
        Side side("u1");
        if (caller) {
            QVERIFY(side.call());
            if (answered) side.pushSameCall("call_accepted");
        } else {
            side.ring();
            if (answered) awaitTask(side.service->accept());
        }
        // Half of the 300 ms from kFast: the call must still be alive here, which shows that the
        // end comes from the time-out and not from something earlier.
        QTest::qWait(150);
        QVERIFY(side.phase() != CallPhase::Ended);
        QTRY_COMPARE(side.phase(), CallPhase::Ended);
        QCOMPARE(side.reason(), QString("timeout"));
        QCOMPARE(side.signalling->lastOf("call_hangup").value("reason").toString(),
                 QString("timeout"));
    }

    void aConnectedCallDoesNotTimeOut() {
        Side b("u2");
        b.ring();
        awaitTask(b.service->accept());
        b.peer().connect(PeerConnectionState::Connected);
        // One and a half times the 300 ms time-out, so a timer left running after the connection
        // came up would have ended the call by now.
        QTest::qWait(450);
        QCOMPARE(b.phase(), CallPhase::Active);
    }

    // The state's flag and the track have to change together, in opposite senses: micMuted true
    // means audioEnabled false.
    void localMediaControls() {
        Side a("u1");
        QVERIFY(a.call(false));
        a.service->toggleCam();  // an audio call has no camera
        QVERIFY(!a.service->state().camOff);
        a.service->toggleMic();
        QVERIFY(a.service->state().micMuted);
        QVERIFY(!a.peer().audioEnabled);
        a.service->toggleMic();
        QVERIFY(!a.service->state().micMuted);
        QVERIFY(a.peer().audioEnabled);
        a.service->switchCamera();
        // Unlike toggleCam, the request to switch cameras reaches the connection in an audio call
        // too.
        QCOMPARE(a.peer().steps.last(), QString("switchCamera"));
    }

    // The own camera shows from the set-up of a video call, the peer's video from its first
    // video track; the end of the call takes both, with their last frames.
    void theRenderersFollowTheCallsStreams_data() {
        QTest::addColumn<bool>("video");
        QTest::newRow("video call") << true;
        QTest::newRow("audio call") << false;
    }
    // The renderers belong to the service and not to the call, so the references taken before
    // calling stay good through the set-up and the end. Both are handed to the connection also in
    // an audio call, but then hold no stream.
    void theRenderersFollowTheCallsStreams() {
        QFETCH(bool, video);
        Side a("u1");
        VideoRenderer& local = a.service->localRenderer();
        VideoRenderer& remote = a.service->remoteRenderer();
        QVERIFY(a.call(video));
        QCOMPARE(a.peer().localView, &local);
        QCOMPARE(a.peer().remoteView, &remote);
        QCOMPARE(local.hasStream(), video);
        a.pushSameCall("call_accepted");
        a.peer().remoteTrack(platform::MediaKind::Audio);
        QVERIFY2(!remote.hasStream(), "sound alone is no video");
        if (video) {
            a.peer().remoteTrack(platform::MediaKind::Video);
            QVERIFY(remote.hasStream());
            QImage frame(4, 3, QImage::Format_RGB32);
            frame.fill(Qt::red);
            QSignalSpy frames(&remote, &VideoRenderer::frameChanged);
            remote.present(frame);
            remote.present(frame);
            // Two frames presented in a row give a single frameChanged, so a listener cannot count
            // frames by this signal.
            QTRY_COMPARE(frames.count(), 1);
            QCOMPARE(remote.frame(), frame);
        }
        awaitTask(a.service->hangup());
        QVERIFY(!local.hasStream());
        QVERIFY(!remote.hasStream());
        // The last picture has to go along with the stream, or the peer's image would linger after
        // the call.
        QVERIFY(remote.frame().isNull());

        // A track of a call already over shows nothing.
        a.peer().attached.remoteTrack(platform::MediaKind::Video);
        QVERIFY(!remote.hasStream());
    }

    // After dispose() the connection is closed, but no state change is emitted and the peer is
    // told nothing. Later events are ignored and a new call is refused, so a disposed service
    // cannot be used again.
    void disposingDropsTheCallSilently() {
        Side a("u1");
        QVERIFY(a.call());
        // Created after the call went out, so the count starts at zero and covers only what
        // dispose() and the later event cause.
        QSignalSpy states(a.service.get(), &CallService::stateChanged);
        const int sent = a.signalling->sent.size();
        a.service->dispose();
        QVERIFY(a.peer().closed);
        a.pushSameCall("call_ended");
        QCOMPARE(a.signalling->sent.size(), sent);
        QCOMPARE(states.count(), 0);
        QVERIFY(!awaitTask(a.service->startCall("chat-1", "u2", "B", false)));
    }
};

// Runs on a core application without a GUI: the timers and coroutines need an event loop, and the
// images used here need no window system.
QTEST_GUILESS_MAIN(TestCallService)
#include "test_call_service.moc"
