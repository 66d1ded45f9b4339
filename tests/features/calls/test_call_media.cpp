// Two users call each other for real: webrtcbin with test sources for camera and microphone,
// the signalling through the stand-in server, ICE on 127.0.0.1 alone.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "features/auth/data/auth_api.h"
#include "features/calls/call_service.h"
#include "features/calls/data/rtc_api.h"
#include "features/calls/data/ws_call_signalling.h"
#include "features/calls/ui/call_record_state.h"
#include "features/media/video/video_view.h"
#include "permissions_plugin.h"
#include "stand_in_server.h"
#include "wait_connected.h"
#include "webrtc_plugin.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

plugins::GstWebRtcSettings testMedia() {
    plugins::GstWebRtcSettings media;
    media.microphone = QStringLiteral("audiotestsrc is-live=true wave=ticks");
    media.camera = QStringLiteral("videotestsrc is-live=true pattern=ball");
    media.speaker = QStringLiteral("fakesink sync=false");
    media.loopbackOnly = true;
    return media;
}

// One signed-in user with their own REST client, socket and call service.
struct CallClient {
    CallClient(server::StandInServer& server, const QString& login, const QString& password) {
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        const AuthResult signedIn = awaitTask(AuthApi(api).login(login, password));
        awaitTask(tokens->writeTokens(signedIn.tokens.accessToken, signedIn.tokens.refreshToken));
        userId = signedIn.user.id;
        QUrl base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        const QString token = signedIn.tokens.accessToken;
        ws = std::make_unique<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
        QObject::connect(ws.get(), &WsClient::events, ws.get(),
                         [this](const QJsonObject& frame) { frames << frame; });
        ws->start();
        rtcApi = std::make_unique<RtcApi>(api);
        CallService::Inputs inputs;
        inputs.signalling = std::make_shared<WsCallSignalling>(*ws);
        inputs.webRtc = &webRtc;
        inputs.permissions = &permissions;
        inputs.iceServers = [this] { return rtcApi->getIceServers(); };
        inputs.userId = userId;
        service = std::make_unique<CallService>(std::move(inputs));
        service->start();
    }
    ~CallClient() {
        service->dispose();
        ws->dispose();
    }

    CallPhase phase() const { return service->state().phase; }
    QList<QJsonObject> framesOf(const QString& type) const {
        QList<QJsonObject> out;
        for (const QJsonObject& frame : frames)
            if (frame.value("type").toString() == type) out << frame.value("payload").toObject();
        return out;
    }
    QJsonArray messages(const QString& chatId) {
        return awaitTask(api->http().get("/chats/" + chatId + "/messages")).toArray();
    }

    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<WsClient> ws;
    std::unique_ptr<RtcApi> rtcApi;
    plugins::GstWebRtc webRtc{testMedia()};
    plugins::DevicePermissions permissions{[](const QString&) { return true; }};
    std::unique_ptr<CallService> service;
    QString userId;
    QList<QJsonObject> frames;
};

QString dialogBetween(CallClient& a, const QString& otherId) {
    const QJsonArray chats = awaitTask(a.api->http().get("/chats")).toArray();
    for (const QJsonValue& chat : chats) {
        const QJsonObject object = chat.toObject();
        if (object.value("type") != "dialog") continue;
        for (const QJsonValue& member : object.value("members").toArray())
            if (member.toObject().value("id").toString() == otherId) return object.value("id").toString();
    }
    return {};
}

// The addresses named by a candidate line ("candidate:... <ip> <port> typ ... raddr <ip> ...").
QStringList addressesOf(const QString& candidate) {
    QStringList out;
    const QStringList parts = candidate.split(u' ');
    if (parts.size() > 4) out << parts.at(4);
    const qsizetype raddr = parts.indexOf(QStringLiteral("raddr"));
    if (raddr >= 0 && raddr + 1 < parts.size()) out << parts.at(raddr + 1);
    return out;
}

}  // namespace

class TestCallMedia : public QObject {
    Q_OBJECT
private slots:
    void twoUsersTalkOverLoopbackAndLeaveARecord() {
        server::StandInServer server;
        server::ServerOptions options;
        options.seedDemo = true;
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
        CallClient demo(server, "demo@veltro.test", options.demoPassword);
        CallClient buddy(server, "friend@veltro.test", options.friendPassword);
        QVERIFY(test::waitConnected(*demo.ws));
        QVERIFY(test::waitConnected(*buddy.ws));
        const QString dialog = dialogBetween(demo, buddy.userId);
        QVERIFY(!dialog.isEmpty());

        QVERIFY(awaitTask(demo.service->startCall(dialog, buddy.userId, "Друг", true)));
        QTRY_COMPARE(buddy.phase(), CallPhase::Incoming);
        QCOMPARE(buddy.service->state().peerUserId, demo.userId);
        QVERIFY(buddy.service->state().video);
        awaitTask(buddy.service->accept());

        QTRY_COMPARE_WITH_TIMEOUT(demo.phase(), CallPhase::Active, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(buddy.phase(), CallPhase::Active, 20000);
        for (CallClient* side : {&demo, &buddy}) {
            QTRY_VERIFY_WITH_TIMEOUT(side->service->received().videoFrames > 10, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(side->service->received().audioBuffers > 10, 20000);
        }

        // Each side's views show the peer's video and the own camera, each decoded at the
        // width it is shown at: the peer's at the screen's, the preview at its own.
        for (CallClient* side : {&demo, &buddy}) {
            QVERIFY(side->service->remoteRenderer().hasStream());
            QVERIFY(side->service->localRenderer().hasStream());
            VideoView remote;
            remote.setSize(QSizeF(320, 240));
            remote.setRenderer(&side->service->remoteRenderer());
            VideoView preview;
            preview.setSize(QSizeF(110, 150));
            preview.setRenderer(&side->service->localRenderer());
            QTRY_VERIFY_WITH_TIMEOUT(remote.framesShown() > 10, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(preview.framesShown() > 10, 20000);
            QTRY_COMPARE(side->service->remoteRenderer().frame().size(), QSize(320, 240));
            // 4:3 frames as high as the preview: 200 wide, cropped to its 110.
            QTRY_COMPARE(side->service->localRenderer().frame().size(), QSize(200, 150));
        }

        // Every candidate either side offered names the loopback address alone.
        for (CallClient* side : {&demo, &buddy}) {
            const QList<QJsonObject> candidates = side->framesOf("call_ice");
            QVERIFY(!candidates.isEmpty());
            for (const QJsonObject& ice : candidates) {
                const QJsonObject candidate = ice.value("candidate").toObject();
                QVERIFY(!candidate.value("sdpMid").toString().isEmpty());
                for (const QString& address : addressesOf(candidate.value("candidate").toString()))
                    QCOMPARE(address, QString("127.0.0.1"));
            }
        }

        QTest::qWait(1100);  // a whole second on the clock for the record
        awaitTask(demo.service->hangup());
        QCOMPARE(demo.phase(), CallPhase::Ended);
        QCOMPARE(demo.service->state().reason, QString("normal"));
        QTRY_COMPARE(buddy.phase(), CallPhase::Ended);
        QCOMPARE(buddy.service->state().reason, QString("ended"));
        for (CallClient* side : {&demo, &buddy}) {
            QVERIFY(!side->service->remoteRenderer().hasStream());
            QVERIFY(!side->service->localRenderer().hasStream());
            QVERIFY(side->service->remoteRenderer().frame().isNull());
        }

        for (CallClient* side : {&demo, &buddy}) {
            QTRY_VERIFY(!side->framesOf("message").isEmpty() &&
                        side->framesOf("message").last().value("message").toObject().value("kind") ==
                            "call");
            QList<QJsonObject> records;
            for (const QJsonValue& message : side->messages(dialog))
                if (message.toObject().value("kind") == "call") records << message.toObject();
            QCOMPARE(records.size(), 1);
            const QJsonObject record = records.first();
            QCOMPARE(record.value("senderId").toString(), demo.userId);
            const QJsonObject content = record.value("content").toObject();
            QCOMPARE(content.value("status").toString(), QString("ended"));
            QCOMPARE(content.value("video").toBool(), true);
            QVERIFY(content.value("durationMs").toInteger() >= 1000);
            // What the record's bubble says in this side's chat.
            const bool own = record.value("senderId").toString() == side->userId;
            const QString line = CallRecordState::textFor(content.value("status").toString(),
                                                          content.value("durationMs").toInteger(), own);
            QVERIFY2(line.startsWith(side == &demo ? "Исходящий звонок · 00:0" : "Входящий звонок · 00:0"),
                     qPrintable(line));
        }
    }
};

QTEST_MAIN(TestCallMedia)
#include "test_call_media.moc"
