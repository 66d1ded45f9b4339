// A voice message's player over a fake audio player and a loopback server of signed addresses:
// the time before, during and after a playback; pausing and continuing without a new lookup; a
// fresh start after the end; the ring of a pending message; a failed lookup or stream gives the
// bar and the button back.
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ui/transient_messages.h"
#include "fake_audio_playback.h"
#include "features/conversation/ui/voice/voice_bubble_state.h"
#include "features/media/media_providers.h"
#include "log_capture.h"
#include "raw_http_server.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;
using std::chrono::milliseconds;

namespace {

// Answers the n-th address request with "https://media.test/voice/n", or fails them all.
struct Addresses {
    RawHttpServer raw;
    int requests = 0;
    // Read on every request, so a test can switch it in the middle to let a later attempt succeed.
    bool failing = false;

    Addresses() {
        // The handler points back to this object, which therefore must not be moved or copied once
        // built.
        raw.respond = [this](const RawRequest& r) {
            RawResponse response;
            if (r.method == "GET" && r.target.endsWith("/url")) {
                // Counted before the failure check, so refused lookups count too: after one
                // failure the next address ends in 2.
                ++requests;
                if (failing) {
                    response.status = 500;
                    response.body = "{\"error\":{\"code\":\"internal\",\"message\":\"down\"}}";
                    return response;
                }
                response.body = QStringLiteral("{\"url\":\"https://media.test/voice/%1\"}")
                                    .arg(requests)
                                    .toUtf8();
            }
            return response;
        };
    }
};

// The defaults describe a sent message with an attachment; a pending one is built with nullopt as
// its id.
MessageRecord voiceMessage(std::optional<qint64> durationMs,
                           MessageStatus status = MessageStatus::sent,
                           std::optional<QString> attachmentId = QStringLiteral("a-1")) {
    Message message;
    message.chatId = QStringLiteral("c-1");
    message.seq = status == MessageStatus::pending ? -1700000000000000 : 5;
    message.kind = MessageKind::voice;
    message.status = status;
    MessageMedia media;
    media.attachmentId = attachmentId;
    media.mime = QStringLiteral("audio/mp4");
    media.durationMs = durationMs;
    message.media = media;
    return MessageRecord(message);
}

// Members are destroyed in reverse order, so the view goes before the providers, the playback and
// the messages it holds pointers to. The server has to come first, as the client reads its origin.
struct Fixture {
    Addresses server;
    std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>(
        std::make_shared<InMemoryTokenStorage>(), ApiClientSettings{QUrl(server.raw.origin())});
    MediaProviders media{MediaProviders::Inputs{api, nullptr, nullptr}};
    FakeAudioPlayback playback;
    TransientMessages messages;
    std::unique_ptr<VoiceBubbleState> view = std::make_unique<VoiceBubbleState>(
        VoiceBubbleState::Services{&media, &playback, &messages});

    explicit Fixture(MessageRecord message = voiceMessage(65000)) { view->setMessage(message); }

    // Presses the button and waits until the playback runs.
    bool pressAndWaitPlaying() {
        // Waits for both conditions, as the button may already show playback while the address or
        // the stream is still loading. Returns false after 5 s.
        view->toggle();
        return QTest::qWaitFor([this] { return view->playing() && !view->loading(); }, 5000);
    }
};

}  // namespace

class TestVoiceBubbleState : public QObject {
    Q_OBJECT
private slots:
    void timeBeforeDuringAndAfterPlayback() {
        Fixture f;
        // Before playback the time is the message's own duration: 65000 ms is 1:05.
        QCOMPARE(f.view->timeText(), QStringLiteral("1:05"));
        QCOMPARE(f.view->progress(), 0.0);
        QVERIFY(!f.view->playing());
        QCOMPARE(f.playback.playersMade, 0);  // no player before the first press

        QVERIFY(f.pressAndWaitPlaying());
        // Fetched only after the press, because the player does not exist earlier.
        FakeAudioPlayer* player = f.playback.player;
        QVERIFY(player);
        // Checked apart from the value below, so that a default in the fake cannot pass for a call
        // by the view.
        QVERIFY(player->releaseModeSet);
        QCOMPARE(player->releaseMode, platform::AudioReleaseMode::stop);
        QCOMPARE(player->source, QStringLiteral("https://media.test/voice/1"));
        QCOMPARE(f.view->timeText(), QStringLiteral("0:00"));  // counting up from the start
        // Slightly longer than the 65000 ms in the message. The progress below divides by 65200,
        // so the player's figure replaces the message's once it is known.
        player->reportDuration(milliseconds(65200));
        player->reportPosition(milliseconds(7400));
        // Whole seconds only: 7400 ms shows as 0:07.
        QCOMPARE(f.view->timeText(), QStringLiteral("0:07"));
        QVERIFY(qAbs(f.view->progress() - 7400.0 / 65200.0) < 1e-9);
        player->reportPosition(milliseconds(64000));
        QCOMPARE(f.view->timeText(), QStringLiteral("1:04"));

        // The end resets the position, so the time goes from 1:04 back to the total, 65200 ms or
        // 1:05, and the bar is empty again.
        player->complete();
        QVERIFY(!f.view->playing());
        QCOMPARE(f.view->timeText(), QStringLiteral("1:05"));  // the total again (the player's)
        QCOMPARE(f.view->progress(), 0.0);
    }

    void pauseAndContinueWithoutNewLookup() {
        Fixture f;
        QVERIFY(f.pressAndWaitPlaying());
        FakeAudioPlayer* player = f.playback.player;
        player->reportPosition(milliseconds(20000));
        // The same button pauses while playing; the checks below need no wait.
        f.view->toggle();
        QVERIFY(!f.view->playing());
        QCOMPARE(player->pauses, 1);
        QCOMPARE(f.view->timeText(), QStringLiteral("0:20"));  // a paused position shows

        f.view->toggle();
        QVERIFY(f.view->playing());
        // The first start also counts as a resume, so continuing makes it 2.
        QCOMPARE(player->resumes, 2);
        QCOMPARE(f.playback.sourcesSet.size(), 1);  // continued, not loaded again
        QCOMPARE(f.server.requests, 1);
        QCOMPARE(f.view->timeText(), QStringLiteral("0:20"));
    }

    void afterTheEndStartsAgainFromTheBeginning() {
        Fixture f;
        QVERIFY(f.pressAndWaitPlaying());
        // Leaves a position of 30 s behind, which the second playback must not start from.
        f.playback.player->reportPosition(milliseconds(30000));
        f.playback.player->complete();
        QVERIFY(f.pressAndWaitPlaying());
        // The provider answers from the addresses it holds; the source is set again.
        QCOMPARE(f.playback.sourcesSet,
                 QStringList({QStringLiteral("https://media.test/voice/1"),
                              QStringLiteral("https://media.test/voice/1")}));
        // The address from the first lookup is reused, so the server sees no second request,
        // although the source is set twice.
        QCOMPARE(f.server.requests, 1);
        // One player serves the view for both playbacks.
        QCOMPARE(f.playback.playersMade, 1);
        QCOMPARE(f.view->timeText(), QStringLiteral("0:00"));
    }

    void pendingShowsTheRingAndDoesNotPlay() {
        // Busy without any press: the ring comes from the pending status, not from loading.
        Fixture f(voiceMessage(3000, MessageStatus::pending, std::nullopt));
        QVERIFY(f.view->busy());
        f.view->toggle();
        // Nothing is expected to happen, so there is no event to wait for.
        QTest::qWait(50);
        QCOMPARE(f.playback.playersMade, 0);
        QCOMPARE(f.server.requests, 0);
        QCOMPARE(f.view->timeText(), QStringLiteral("0:03"));
    }

    void failureGivesTheBarAndTheButtonBack_data() {
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<bool>("streamFails");
        QTest::newRow("addresses cannot be had") << true << false;
        QTest::newRow("stream cannot be opened") << false << true;
    }
    void failureGivesTheBarAndTheButtonBack() {
        QFETCH(bool, lookupFails);
        QFETCH(bool, streamFails);
        Fixture f;
        f.server.failing = lookupFails;
        f.playback.refuseSources = streamFails;
        // Installed before the press, so that the warning of the failed attempt is caught.
        LogCapture log;
        f.view->toggle();
        // Checked before the event loop runs: the ring has to appear with the press itself, not
        // with the first answer.
        QVERIFY(f.view->busy());
        // Loading ends on success as well as on failure; the checks after it tell which it was.
        QTRY_VERIFY(!f.view->loading());
        QVERIFY(!f.view->busy());
        QVERIFY(!f.view->playing());
        QCOMPARE(f.messages.current(),
                 QStringLiteral("Не удалось воспроизвести голосовое сообщение"));
        QVERIFY(log.contains(QStringLiteral("voice playback failed: ")));
        // The total again and not 0:00, so the failed attempt left no started playback behind.
        QCOMPARE(f.view->timeText(), QStringLiteral("1:05"));

        // A later press tries again, the lookup too.
        const int before = f.server.requests;
        f.server.failing = false;
        f.playback.refuseSources = false;
        QVERIFY(f.pressAndWaitPlaying());
        // Only a failed lookup has to be repeated. When the stream failed the address had already
        // been obtained, so the count is left unchecked for that row.
        if (lookupFails) QCOMPARE(f.server.requests, before + 1);
    }

    void noPlaybackOnThisHost() {
        Fixture f;
        // A second view with a null playback; the fixture lends its providers and messages, and
        // its own view stays idle.
        VoiceBubbleState without(VoiceBubbleState::Services{&f.media, nullptr, &f.messages});
        without.setMessage(voiceMessage(65000));
        without.toggle();
        // The missing player must end in the ordinary failure and not leave the ring turning.
        QTRY_VERIFY(!without.loading());
        QCOMPARE(f.messages.current(),
                 QStringLiteral("Не удалось воспроизвести голосовое сообщение"));
    }

    void releasedWithTheView() {
        Fixture f;
        QVERIFY(f.pressAndWaitPlaying());
        QVERIFY(f.playback.player);
        f.view.reset();
        QVERIFY(!f.playback.player);  // the view's player went with it
    }

    void formatsMinutesAndSeconds_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        // Cut down, not rounded: 7999 ms is still 0:07, so a running time never shows a second
        // before it is reached. The round video's pill rounds instead.
        QTest::newRow("7 s") << qint64(7999) << "0:07";
        QTest::newRow("65 s") << qint64(65000) << "1:05";
        QTest::newRow("12:05") << qint64(725000) << "12:05";
        // There is no hour field: 3725 s is 62 minutes and 5 seconds.
        QTest::newRow("an hour and more") << qint64(3725000) << "62:05";
    }
    void formatsMinutesAndSeconds() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(VoiceBubbleState::formatDuration(ms), text);
    }
};

// Creates the application object whose event loop the network requests and the waits above depend
// on.
QTEST_MAIN(TestVoiceBubbleState)
#include "test_voice_bubble_state.moc"
