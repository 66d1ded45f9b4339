// Users who call each other for real: webrtcbin with test sources for camera and microphone,
// the signalling through the stand-in server.
#pragma once

#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "features/auth/data/auth_api.h"
#include "features/calls/call_service.h"
#include "features/calls/data/rtc_api.h"
#include "features/calls/data/ws_call_signalling.h"
#include "permissions_plugin.h"
#include "stand_in_server.h"
#include "wait_connected.h"
#include "webrtc_plugin.h"

#include <QJsonArray>
#include <QStringList>

#include <functional>
#include <memory>

namespace veltro::test {

// Test sources and sinks; ICE on `iceAddresses` alone, or on the host's own when empty.
inline plugins::GstWebRtcSettings testMedia(QStringList iceAddresses = {
                                                QStringLiteral("127.0.0.1")}) {
    plugins::GstWebRtcSettings media;
    // Live test sources deliver at the pace of the clock, as a real microphone or camera does, and
    // not as fast as they can.
    media.microphone = QStringLiteral("audiotestsrc is-live=true wave=ticks");
    media.camera = QStringLiteral("videotestsrc is-live=true pattern=ball");
    // Discards the sound as it arrives, without waiting for each buffer's play time, so no audio
    // device is needed.
    media.speaker = QStringLiteral("fakesink sync=false");
    media.iceAddresses = std::move(iceAddresses);
    return media;
}

using CandidateRewrite = std::function<QString(const QString&)>;

// The signalling as it is, but every candidate this side offers is rewritten first.
class RewrittenCandidates final : public CallSignalling {
public:
    // Takes shared ownership of the real signalling, so that one lives as long as this wrapper.
    RewrittenCandidates(std::shared_ptr<CallSignalling> inner, CandidateRewrite rewrite)
        : m_inner(std::move(inner)), m_rewrite(std::move(rewrite)) {
        // Passes incoming events on unchanged, signal to signal. Without it the service would send
        // but never hear its peer.
        connect(m_inner.get(), &CallSignalling::events, this, &CallSignalling::events);
    }
    QCoro::Task<void> invite(QString callId, QString chatId, bool video) override {
        return m_inner->invite(std::move(callId), std::move(chatId), video);
    }
    QCoro::Task<void> accept(QString callId, QString chatId) override {
        return m_inner->accept(std::move(callId), std::move(chatId));
    }
    QCoro::Task<void> reject(QString callId, QString chatId, QString reason) override {
        return m_inner->reject(std::move(callId), std::move(chatId), std::move(reason));
    }
    QCoro::Task<void> offer(QString callId, QString chatId, QString sdp) override {
        return m_inner->offer(std::move(callId), std::move(chatId), std::move(sdp));
    }
    QCoro::Task<void> answer(QString callId, QString chatId, QString sdp) override {
        return m_inner->answer(std::move(callId), std::move(chatId), std::move(sdp));
    }
    QCoro::Task<void> hangup(QString callId, QString chatId, std::optional<QString> reason,
                             std::optional<qint64> durationMs) override {
        return m_inner->hangup(std::move(callId), std::move(chatId), std::move(reason), durationMs);
    }
    void ice(QString callId, QString chatId, platform::IceCandidate candidate) override {
        // Only the text of the candidate changes; its other fields go on as they were. Candidates
        // received from the peer are not touched.
        candidate.candidate = m_rewrite(candidate.candidate);
        m_inner->ice(std::move(callId), std::move(chatId), std::move(candidate));
    }
    QString newCallId() override { return m_inner->newCallId(); }

private:
    std::shared_ptr<CallSignalling> m_inner;
    CandidateRewrite m_rewrite;
};

// One signed-in user with their own REST client, socket and call service.
struct CallClient {
    // Signs in, opens the socket and starts the service, in that order, since each step needs the
    // one before. It blocks until the sign-in is done but not until the socket is connected, so
    // the caller has to wait for that before calling.
    CallClient(server::StandInServer& server, const QString& login, const QString& password,
               plugins::GstWebRtcSettings media = testMedia(), CandidateRewrite rewrite = {})
        : webRtc(std::move(media)) {
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        const AuthResult signedIn = awaitTask(AuthApi(api).login(login, password));
        // The ApiClient reads this same storage, so its later requests are made as the signed-in
        // user.
        awaitTask(tokens->writeTokens(signedIn.tokens.accessToken, signedIn.tokens.refreshToken));
        userId = signedIn.user.id;
        QUrl base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        // A local copy that the callback captures by value, because the callback is used after
        // this constructor has returned. The same token is given each time it is asked for.
        const QString token = signedIn.tokens.accessToken;
        ws = std::make_unique<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
        // Connected before start(), so that no frame is missed. The handler holds this object's
        // address, so the client has to stay where it was built.
        QObject::connect(ws.get(), &WsClient::events, ws.get(),
                         [this](const QJsonObject& frame) { frames << frame; });
        ws->start();
        rtcApi = std::make_unique<RtcApi>(api);
        CallService::Inputs inputs;
        inputs.signalling = std::make_shared<WsCallSignalling>(*ws);
        // An empty function tests as false, and then the plain signalling is used without a
        // wrapper.
        if (rewrite)
            inputs.signalling =
                std::make_shared<RewrittenCandidates>(inputs.signalling, std::move(rewrite));
        // Raw pointers to members of this object. They stay valid because the service is declared
        // after both and is destroyed before them.
        inputs.webRtc = &webRtc;
        inputs.permissions = &permissions;
        // Asked through a callback, so the servers are fetched when the service wants them and not
        // at construction.
        inputs.iceServers = [this] { return rtcApi->getIceServers(); };
        inputs.userId = userId;
        service = std::make_unique<CallService>(std::move(inputs));
        QObject::connect(service.get(), &CallService::stateChanged, service.get(),
                         [this](const CallState& state) {
                             // An ended call with no reason is kept as an empty string and not
                             // skipped.
                             if (state.phase == CallPhase::Ended)
                                 endReasons << state.reason.value_or(QString());
                         });
        service->start();
    }
    // The service is disposed of first because its signalling runs over the socket.
    ~CallClient() {
        service->dispose();
        ws->dispose();
    }

    CallPhase phase() const { return service->state().phase; }
    // Returns the payloads of the recorded frames of one type, in the order they arrived.
    QList<QJsonObject> framesOf(const QString& type) const {
        QList<QJsonObject> out;
        for (const QJsonObject& frame : frames)
            if (frame.value("type").toString() == type) out << frame.value("payload").toObject();
        return out;
    }
    QJsonArray messages(const QString& chatId) {
        return awaitTask(api->http().get("/chats/" + chatId + "/messages")).toArray();
    }
    // Every address named by the candidates this user's peer offered.
    QStringList offeredAddresses() const {
        QStringList out;
        for (const QJsonObject& ice : framesOf(QStringLiteral("call_ice"))) {
            // "candidate:... <ip> <port> typ ... raddr <ip> ..."
            const QStringList parts =
                ice.value("candidate").toObject().value("candidate").toString().split(u' ');
            // Counted from zero, a candidate line has the foundation, component, transport and
            // priority before the address, which is therefore field 4. Shorter lines, such as an
            // empty candidate, are passed over.
            if (parts.size() > 4) out << parts.at(4);
            // Only some candidates name a related address. indexOf gives -1 for the rest, and the
            // second test covers a line that ends right after the word.
            const qsizetype raddr = parts.indexOf(QStringLiteral("raddr"));
            if (raddr >= 0 && raddr + 1 < parts.size()) out << parts.at(raddr + 1);
        }
        return out;
    }

    // The order of these members matters: they are destroyed from the bottom up, so the service
    // goes before the media, permissions and socket it uses.
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<WsClient> ws;
    std::unique_ptr<RtcApi> rtcApi;
    plugins::GstWebRtc webRtc;
    // Grants whatever is asked, so no call waits for a prompt.
    plugins::DevicePermissions permissions{[](const QString&) { return true; }};
    std::unique_ptr<CallService> service;
    QString userId;
    QList<QJsonObject> frames;
    QStringList endReasons;  // of every call that ended, in order
};

// Searches the chats as user a sees them and returns the first dialog with the other user among
// its members. Other kinds of chat are skipped even if both belong to them, and an empty string
// means that none was found.
inline QString dialogBetween(CallClient& a, const QString& otherId) {
    const QJsonArray chats = awaitTask(a.api->http().get("/chats")).toArray();
    for (const QJsonValue& chat : chats) {
        const QJsonObject object = chat.toObject();
        if (object.value("type") != "dialog") continue;
        for (const QJsonValue& member : object.value("members").toArray())
            if (member.toObject().value("id").toString() == otherId)
                return object.value("id").toString();
    }
    return {};
}

// The two demo accounts on a stand-in server of their own, each with the media given, both
// sockets connected; `dialog` is their dialog, empty when a step failed.
struct CallPair {
    // A rewrite given here applies to both sides. A constructor cannot return a failure, so tests
    // should check that dialog is not empty before going on.
    explicit CallPair(plugins::GstWebRtcSettings demoMedia = testMedia(),
                      plugins::GstWebRtcSettings buddyMedia = testMedia(),
                      const CandidateRewrite& rewrite = {}) {
        options.seedDemo = true;
        // Leaves both clients null, so they must not be used when the dialog is empty.
        if (!server.start(options)) return;
        demo = std::make_unique<CallClient>(server, QStringLiteral("demo@veltro.test"),
                                            options.demoPassword, std::move(demoMedia), rewrite);
        buddy =
            std::make_unique<CallClient>(server, QStringLiteral("friend@veltro.test"),
                                         options.friendPassword, std::move(buddyMedia), rewrite);
        // Both sockets have to be up first, since the signalling runs over them.
        if (waitConnected(*demo->ws) && waitConnected(*buddy->ws))
            dialog = dialogBetween(*demo, buddy->userId);
    }

    // The demo calls the friend, who answers once it rings; false when it never rang.
    bool callAndAnswer() {
        if (!awaitTask(
                demo->service->startCall(dialog, buddy->userId, QStringLiteral("Друг"), false)))
            return false;
        // Incoming calls reach the friend through the server, so the ringing is waited for, up to
        // 5 s, before accept() is called.
        if (!QTest::qWaitFor([this] { return buddy->phase() == CallPhase::Incoming; }, 5000))
            return false;
        awaitTask(buddy->service->accept());
        // Says that accept() has finished, not which phase either side has reached. A test that
        // needs an established call has to wait for it.
        return true;
    }

    server::ServerOptions options;
    // Declared before the clients, so it is still there while they close their sockets.
    server::StandInServer server;
    std::unique_ptr<CallClient> demo;
    std::unique_ptr<CallClient> buddy;
    QString dialog;
};

}  // namespace veltro::test
