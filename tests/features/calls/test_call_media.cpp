// Two users call each other for real: webrtcbin with test sources for camera and microphone,
// the signalling through the stand-in server, ICE on 127.0.0.1 alone.
#include "call_client.h"
#include "features/calls/ui/call_record_state.h"
#include "features/media/video/video_view.h"

#include <QColor>
#include <QImage>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::CallClient;

namespace {

// The primary colour a frame shows at its centre ("red", "green", "blue"), or "" for any other.
QString colourAtCentre(const QImage& frame) {
    // No frame has arrived yet; the empty answer lets a polling comparison go on waiting.
    if (frame.isNull()) return {};
    const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    // The wide gap between the two limits allows for what video coding does to a pure colour.
    // (230, 20, 15) is "red", while (200, 120, 10) is "" because its green is neither strong nor
    // weak.
    const auto strong = [](int v) { return v > 160; };
    const auto weak = [](int v) { return v < 90; };
    if (strong(c.red()) && weak(c.green()) && weak(c.blue())) return QStringLiteral("red");
    if (weak(c.red()) && strong(c.green()) && weak(c.blue())) return QStringLiteral("green");
    if (weak(c.red()) && weak(c.green()) && strong(c.blue())) return QStringLiteral("blue");
    return {};
}

// The colour must be one of videotestsrc's pattern names, such as red, green or blue. is-live
// makes the source produce frames at the pace of the clock, as a camera does.
QString solidCamera(const QString& colour) {
    return QStringLiteral("videotestsrc is-live=true pattern=") + colour;
}

}  // namespace

class TestCallMedia : public QObject {
    Q_OBJECT
private slots:
    // Follows one video call through its whole life: ringing, media both ways, display, hangup,
    // and the record both users find in the chat afterwards. The later checks rely on the state
    // the earlier ones waited for.
    void twoUsersTalkOverLoopbackAndLeaveARecord() {
        test::CallPair call;
        QVERIFY2(!call.dialog.isEmpty(), qPrintable(call.server.errorString()));
        CallClient& demo = *call.demo;
        CallClient& buddy = *call.buddy;
        const QString& dialog = call.dialog;

        // The last argument asks for video; the callee must see the same choice in its own state
        // before it accepts.
        QVERIFY(awaitTask(demo.service->startCall(dialog, buddy.userId, "Друг", true)));
        QTRY_COMPARE(buddy.phase(), CallPhase::Incoming);
        QCOMPARE(buddy.service->state().peerUserId, demo.userId);
        QVERIFY(buddy.service->state().video);
        awaitTask(buddy.service->accept());

        QTRY_COMPARE_WITH_TIMEOUT(demo.phase(), CallPhase::Active, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(buddy.phase(), CallPhase::Active, 20000);
        // Being Active only says that the call is connected. The counters show that decoded media
        // really arrives, and both sides are checked because one direction can work without the
        // other.
        for (CallClient* side : {&demo, &buddy}) {
            QTRY_VERIFY_WITH_TIMEOUT(side->service->received().videoFrames > 10, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(side->service->received().audioBuffers > 10, 20000);
        }

        // Each side's views show the peer's video and the own camera, each decoded at the
        // width it is shown at: the peer's at the screen's, the preview at its own.
        for (CallClient* side : {&demo, &buddy}) {
            // A stream on each renderer is what the views below draw from; both must be gone again
            // after the hangup.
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
            // 320x240 has the same 4:3 shape as the frames, so the peer's picture fills the view
            // with nothing to crop.
            QTRY_COMPARE(side->service->remoteRenderer().frame().size(), QSize(320, 240));
            // 4:3 frames as high as the preview: 200 wide, cropped to its 110.
            QTRY_COMPARE(side->service->localRenderer().frame().size(), QSize(200, 150));
        }

        // Every candidate either side offered names the loopback address alone.
        for (CallClient* side : {&demo, &buddy}) {
            // These are the candidates this side received, which are the ones its peer offered.
            // Each has to name its media section through sdpMid.
            const QList<QJsonObject> candidates = side->framesOf("call_ice");
            QVERIFY(!candidates.isEmpty());
            for (const QJsonObject& ice : candidates)
                QVERIFY(!ice.value("candidate").toObject().value("sdpMid").toString().isEmpty());
            for (const QString& address : side->offeredAddresses())
                QCOMPARE(address, QString("127.0.0.1"));
        }

        QTest::qWait(1100);  // a whole second on the clock for the record
        awaitTask(demo.service->hangup());
        QCOMPARE(demo.phase(), CallPhase::Ended);
        // The two sides end for different reasons: "normal" for the one that hung up, "ended" for
        // the one that was told. The second is polled for because the news travels through the
        // server.
        QCOMPARE(demo.service->state().reason, QString("normal"));
        QTRY_COMPARE(buddy.phase(), CallPhase::Ended);
        QCOMPARE(buddy.service->state().reason, QString("ended"));
        for (CallClient* side : {&demo, &buddy}) {
            // Ending the call must also let go of the pictures, so that no view keeps showing the
            // last frame of a finished call.
            QVERIFY(!side->service->remoteRenderer().hasStream());
            QVERIFY(!side->service->localRenderer().hasStream());
            QVERIFY(side->service->remoteRenderer().frame().isNull());
        }

        for (CallClient* side : {&demo, &buddy}) {
            // The record arrives after the hangup as an ordinary message, so wait until the newest
            // one received is of kind "call" before reading the history.
            QTRY_VERIFY(!side->framesOf("message").isEmpty() &&
                        side->framesOf("message").last().value("message").toObject().value(
                            "kind") == "call");
            QList<QJsonObject> records;
            for (const QJsonValue& message : side->messages(dialog))
                if (message.toObject().value("kind") == "call") records << message.toObject();
            // One record for the whole call, not one from each participant: both users find the
            // same message, sent by the caller.
            QCOMPARE(records.size(), 1);
            const QJsonObject record = records.first();
            QCOMPARE(record.value("senderId").toString(), demo.userId);
            const QJsonObject content = record.value("content").toObject();
            QCOMPARE(content.value("status").toString(), QString("ended"));
            QCOMPARE(content.value("video").toBool(), true);
            QVERIFY(content.value("durationMs").toInteger() >= 1000);
            // What the record's bubble says in this side's chat.
            const bool own = record.value("senderId").toString() == side->userId;
            // The wording depends on who looks: the caller's own record reads as outgoing, the
            // callee's as incoming. Matching only up to "00:0" accepts a length of up to nine
            // seconds, so a slow run does not break the check.
            const QString line = CallRecordState::textFor(
                content.value("status").toString(), content.value("durationMs").toInteger(), own);
            QVERIFY2(line.startsWith(side == &demo ? "Исходящий звонок · 00:0"
                                                   : "Входящий звонок · 00:0"),
                     qPrintable(line));
        }
    }

    // Each row lists the caller's cameras and the colour expected after each of two switches. With
    // red, one that cannot open and green, the first switch skips to green and the second wraps
    // round to red.
    void switchingCameraSendsTheNextOnesFrames_data() {
        QTest::addColumn<QStringList>("cameras");  // the call starts with the first
        QTest::addColumn<QStringList>("shownAfterEachSwitch");
        QTest::newRow("two cameras, the second switch wraps round")
            << QStringList{solidCamera("red"), solidCamera("blue")} << QStringList{"blue", "red"};
        QTest::newRow("one that cannot open is passed over")
            << QStringList{solidCamera("red"), "v4l2src device=/nonexistent", solidCamera("green")}
            << QStringList{"green", "red"};
        QTest::newRow("none other that opens: the current one goes on")
            << QStringList{solidCamera("red"), "v4l2src device=/nonexistent"}
            << QStringList{"red", "red"};
        QTest::newRow("one camera") << QStringList{solidCamera("red")} << QStringList{"red"};
    }

    // What the peer receives, and the own preview, come from the camera switched to, on the
    // stream that was negotiated at the start.
    void switchingCameraSendsTheNextOnesFrames() {
        QFETCH(QStringList, cameras);
        QFETCH(QStringList, shownAfterEachSwitch);
        plugins::GstWebRtcSettings media = test::testMedia();
        media.camera = cameras.first();
        // The list is handed over as a function holding its own copy of the descriptions. Its
        // first entry is also the camera the call starts with, so the first switch moves on from
        // there.
        media.cameras = [cameras] {
            QList<plugins::CameraSource> sources;
            for (const QString& camera : cameras) sources << plugins::describedCamera(camera);
            return sources;
        };
        // Only the caller gets these cameras; the callee keeps the default test media.
        test::CallPair call(media);
        QVERIFY2(!call.dialog.isEmpty(), qPrintable(call.server.errorString()));
        CallClient& demo = *call.demo;
        CallClient& buddy = *call.buddy;
        QVERIFY(awaitTask(demo.service->startCall(call.dialog, buddy.userId, "Друг", true)));
        QTRY_COMPARE(buddy.phase(), CallPhase::Incoming);
        awaitTask(buddy.service->accept());
        QTRY_COMPARE_WITH_TIMEOUT(demo.phase(), CallPhase::Active, 20000);
        // Read at the callee, so this colour has passed through encoding, the connection and
        // decoding; previewed below reads the caller's own picture, which does not cross the
        // connection.
        const auto sent = [&buddy] {
            return colourAtCentre(buddy.service->remoteRenderer().frame());
        };
        const auto previewed = [&demo] {
            return colourAtCentre(demo.service->localRenderer().frame());
        };
        // Both pictures must show the first camera before any switch, or a late first frame could
        // be mistaken for the result of one.
        QTRY_COMPARE_WITH_TIMEOUT(sent(), QString("red"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(previewed(), QString("red"), 20000);

        for (const QString& expected : shownAfterEachSwitch) {
            demo.service->switchCamera();
            // Frames go on arriving, whichever camera sends them.
            const qint64 before = buddy.service->received().videoFrames;
            // Needed above all where the expected colour is the one already shown, as with a
            // single camera: a frozen picture would still be red. Thirty further frames prove that
            // the stream survived the switch.
            QTRY_VERIFY_WITH_TIMEOUT(buddy.service->received().videoFrames > before + 30, 20000);
            // Polled, since frames from the previous camera may still be on their way when the
            // count is reached.
            QTRY_COMPARE_WITH_TIMEOUT(sent(), expected, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(previewed(), expected, 10000);
        }
        // Still the one offer and one answer from the start of the call: a switch that negotiated
        // the stream again would add to these.
        QCOMPARE(buddy.framesOf("call_offer").size(), 1);
        QCOMPARE(demo.framesOf("call_answer").size(), 1);
        awaitTask(demo.service->hangup());
    }
};

// Supplies main() with an application object. The .moc include that follows is needed because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestCallMedia)
#include "test_call_media.moc"
