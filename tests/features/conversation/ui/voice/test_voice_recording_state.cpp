// The voice message of a chat screen over a fake recorder and a fake clock: a refused
// microphone shows its message and changes nothing; a recorder failing to start says nothing;
// a recording of 500 ms or more is written into the media folder under its name and sent with
// its duration, byte count and the reply target (which is cleared), a shorter one is dropped
// without writing or sending; discarding sends nothing and keeps the reply; the bar's clock
// starts at 0:00 and advances while recording; a recorder failing at the stop still brings the
// input row back; closing the screen mid-recording discards it.
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "fake_audio_recording.h"
#include "features/conversation/ui/composer/composer_state.h"
#include "features/conversation/ui/voice/voice_recording_state.h"
#include "features/media/media_storage.h"
#include "features/media/voice/voice_recorder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;

namespace {

// Drives VoiceRecordingState end to end with hand-made time: make() joins a real VoiceRecorder
// over the fake audio to a real IoMediaStorage on a temporary folder, and its sendVoice collects
// what would go out in `sent`. A test starts recording, moves `clock`, stops or cancels, then
// looks at `sent`, the two folders, the composer's reply and the counters in `audio`. init() must
// run first, since make() hands out raw pointers to the services and composer it builds. The state
// is local to a test, so it is gone before cleanup() frees them.
struct SentVoice {
    QString chatId;
    QString path;
    qint64 durationMs = 0;
    qint64 sizeBytes = 0;
    std::optional<qint64> replyToSeq;
};

// Callbacks that finish at once and reach no chat, so replies can be started and cleared without a
// backend. getDraft answers nullopt, so no stored draft enters the composer.
ComposerServices quietComposer() {
    ComposerServices s;
    s.sendText = [](QString, QString, std::optional<qint64>) -> QCoro::Task<> { co_return; };
    s.editMessage = [](QString, qint64, QString) -> QCoro::Task<> { co_return; };
    s.typing = [](QString) {};
    s.getDraft = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    s.setDraft = [](QString, QString) -> QCoro::Task<> { co_return; };
    return s;
}

// A message to reply to: its seq is what must come back as replyToSeq, and its sender differs from
// the current user "me" set in init().
Message question(qint64 seq) {
    Message m;
    m.chatId = QStringLiteral("c1");
    m.seq = seq;
    m.senderId = QStringLiteral("other");
    m.text = QStringLiteral("вопрос");
    return m;
}

}  // namespace

class TestVoiceRecordingState : public QObject {
    Q_OBJECT

    test::FakeAudioRecording audio;
    // Read by the recorder through the lambda in make(), and moved only by the tests, so durations
    // are exact. init() does not set it back; it runs on from test to test, and only differences
    // matter.
    std::chrono::milliseconds clock{1'000'000};
    std::unique_ptr<QTemporaryDir> tempDir;
    std::unique_ptr<QTemporaryDir> mediaDir;
    std::unique_ptr<TransientMessages> bar;
    std::unique_ptr<ScreenServices> services;
    std::unique_ptr<ComposerState> composer;
    QList<SentVoice> sent;

    // The clock lambda reads the member at each call, so a later `clock +=` reaches a recorder
    // already running. `audio` stays owned by the test object, which must outlive the state. The
    // chat id matches the composer's from init().
    std::unique_ptr<VoiceRecordingState> make(VoiceRecordingSettings settings = {}) {
        VoiceMessageServices voice;
        voice.recorder = std::make_shared<VoiceRecorder>(
            &audio, VoiceRecorderSettings{tempDir->path(), [this] { return clock; }});
        voice.storage = std::make_shared<IoMediaStorage>(mediaDir->path());
        // Notes the call and completes without waiting, so each send counts as a success.
        voice.sendVoice = [this](QString chatId, QString path, qint64 durationMs, qint64 sizeBytes,
                                 std::optional<qint64> replyToSeq) -> QCoro::Task<> {
            sent << SentVoice{chatId, path, durationMs, sizeBytes, replyToSeq};
            co_return;
        };
        auto state =
            std::make_unique<VoiceRecordingState>(services.get(), nullptr, voice, settings);
        state->setChatId(QStringLiteral("c1"));
        state->setComposer(composer.get());
        return state;
    }
    QStringList mediaFiles() const { return QDir(mediaDir->path()).entryList(QDir::Files); }
    QStringList tempFiles() const { return QDir(tempDir->path()).entryList(QDir::Files); }
    // startVoice() only sets the start going; the event loop has to run before recording() turns
    // true, so tests that need a running recording come through here.
    void startRecording(VoiceRecordingState& state) {
        state.startVoice();
        QTRY_VERIFY(state.recording());
    }

private slots:
    // Qt Test runs this before every test and every data row, so counters, injected errors and
    // files of one row never reach the next. The bar is built before the services, which keep a
    // bare pointer to it.
    void init() {
        audio = {};
        sent.clear();
        tempDir = std::make_unique<QTemporaryDir>();
        mediaDir = std::make_unique<QTemporaryDir>();
        QVERIFY(tempDir->isValid() && mediaDir->isValid());
        bar = std::make_unique<TransientMessages>();
        ScreenServices::Members members;
        members.messages = bar.get();
        services = std::make_unique<ScreenServices>(members);
        composer = std::make_unique<ComposerState>(nullptr, nullptr, quietComposer());
        composer->setCurrentUserId(QStringLiteral("me"));
        composer->setChatId(QStringLiteral("c1"));
    }
    // Frees in the reverse order of init(), so the bar goes after the services that point to it.
    void cleanup() {
        composer.reset();
        services.reset();
        bar.reset();
    }

    void refusedMicrophoneShowsItsMessage() {
        audio.microphone = false;
        auto state = make();
        state->startVoice();
        QTRY_COMPARE(bar->current(), QStringLiteral("Нет доступа к микрофону"));
        QVERIFY(!state->recording());
        // Nothing was started at all: the refusal comes before the recorder is set going.
        QVERIFY(audio.started.isEmpty());
        // A second press asks again.
        audio.microphone = true;
        startRecording(*state);
    }

    void recorderFailingToStartSaysNothing() {
        audio.startError = "device busy";
        auto state = make();
        state->startVoice();
        // A silent failure gives no signal to wait for. Without this pause the checks below could
        // pass merely because the start had not run yet.
        QTest::qWait(50);
        QVERIFY(!state->recording());
        QCOMPARE(bar->current(), QString());
        audio.startError.reset();
        startRecording(*state);
    }

    // 499 and 500 pin the limit from both sides: 500 itself is sent. The 300 ms row carries a
    // reply to show that a dropped recording leaves it in place.
    void stopSendsLongEnoughRecordings_data() {
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<bool>("withReply");
        QTest::addColumn<bool>("sentOut");
        QTest::newRow("0.3 s") << 300 << true << false;
        QTest::newRow("499 ms") << 499 << false << false;
        QTest::newRow("exactly 500 ms") << 500 << false << true;
        QTest::newRow("1.2 s with a reply") << 1200 << true << true;
    }
    void stopSendsLongEnoughRecordings() {
        QFETCH(int, lengthMs);
        QFETCH(bool, withReply);
        QFETCH(bool, sentOut);
        auto state = make();
        QSignalSpy toBottom(state.get(), &VoiceRecordingState::sentToBottom);
        if (withReply) composer->startReply(question(42));
        startRecording(*state);
        // Moved between start and stop, so the recorder measures exactly lengthMs, however long
        // the test really takes.
        clock += std::chrono::milliseconds(lengthMs);
        state->stopAndSendVoice();
        QTRY_VERIFY(!state->recording());
        if (!sentOut) {
            QTest::qWait(50);
            QVERIFY(sent.isEmpty());
            QVERIFY(mediaFiles().isEmpty());
            QCOMPARE(composer->replying(), withReply);
            QCOMPARE(toBottom.count(), 0);
        } else {
            QTRY_COMPARE(sent.size(), 1);
            const SentVoice voice = sent.first();
            QCOMPARE(voice.chatId, QStringLiteral("c1"));
            QCOMPARE(voice.durationMs, qint64(lengthMs));
            QCOMPARE(voice.sizeBytes, qint64(audio.recordedBytes.size()));
            QCOMPARE(voice.replyToSeq, withReply ? std::optional<qint64>(42) : std::nullopt);
            QVERIFY(!composer->replying());
            const QStringList files = mediaFiles();
            QCOMPARE(files.size(), 1);
            QVERIFY2(QRegularExpression(QStringLiteral("^voice_\\d{16}\\.m4a$"))
                         .match(files.first())
                         .hasMatch(),
                     qPrintable(files.first()));
            // The sender gets the absolute path of the stored copy in the media folder, not that
            // of the recorder's temporary file.
            QCOMPARE(voice.path, QDir(mediaDir->path()).absoluteFilePath(files.first()));
            QFile stored(voice.path);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), audio.recordedBytes);
            // Waited for separately, since `sent` is filled inside sendVoice and the signal may
            // come only after that returns.
            QTRY_COMPARE(toBottom.count(), 1);
        }
        // The recording in the temporary folder does not stay behind.
        QVERIFY(tempFiles().isEmpty());
    }

    void discardSendsNothingAndKeepsTheReply() {
        auto state = make();
        composer->startReply(question(7));
        startRecording(*state);
        // Three seconds is well past the 500 ms limit, so nothing being sent is due to the discard
        // and not to a short recording.
        clock += 3s;
        state->cancelVoice();
        QTRY_VERIFY(!state->recording());
        QCOMPARE(audio.cancels, 1);
        QCOMPARE(audio.stops, 0);
        QTest::qWait(50);
        QVERIFY(sent.isEmpty());
        QVERIFY(mediaFiles().isEmpty());
        QVERIFY(composer->replying());
    }

    void barClockStartsAtZeroAndRuns() {
        auto state = make({.tick = 10ms});
        startRecording(*state);
        QCOMPARE(state->elapsedText(), QStringLiteral("0:00"));
        // The fake clock has not moved yet, so this count comes from the 10 ms ticks and not from
        // the recorder's time.
        QTRY_VERIFY(state->recordElapsed() >= 3);
        clock += 1s;
        state->stopAndSendVoice();
        QTRY_VERIFY(!state->recording());
        const int shown = state->recordElapsed();
        // Six ticks' worth of waiting: a timer still running after the stop would change the
        // count.
        QTest::qWait(60);
        QCOMPARE(state->recordElapsed(), shown);
        // The next recording starts from zero again.
        startRecording(*state);
        QCOMPARE(state->elapsedText(), QStringLiteral("0:00"));
        state->cancelVoice();
        QTRY_VERIFY(!state->recording());
    }

    // Minutes are not split into hours: 3671 s is 61 * 60 + 11, shown as 61:11. Seconds are padded
    // to two digits, so 65 gives 1:05.
    void elapsedText_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "0:00";
        QTest::newRow("seconds") << 9 << "0:09";
        QTest::newRow("65 s") << 65 << "1:05";
        QTest::newRow("ten minutes") << 600 << "10:00";
        QTest::newRow("an hour") << 3671 << "61:11";
    }
    void elapsedText() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(VoiceRecordingState::formatElapsed(seconds), text);
    }

    void recorderFailingAtTheStopBringsTheRowBack() {
        auto state = make();
        startRecording(*state);
        // Set only once recording runs, so the start succeeds and the stop alone fails. The 2 s
        // below rule out the length limit as the reason nothing is sent.
        audio.stopError = "pipeline error";
        clock += 2s;
        state->stopAndSendVoice();
        QTRY_VERIFY(!state->recording());
        QTest::qWait(50);
        QVERIFY(sent.isEmpty());
        // The bar works again afterwards.
        audio.stopError.reset();
        startRecording(*state);
    }

    void closingTheScreenWhileRecordingSendsNothing() {
        auto state = make();
        startRecording(*state);
        clock += 2s;
        // The disposal is checked with no wait, so it has to happen within the destructor. The
        // pause after it lets work still queued run, which would expose a late send.
        state.reset();
        QCOMPARE(audio.disposals, 1);
        QTest::qWait(50);
        QVERIFY(sent.isEmpty());
        QVERIFY(mediaFiles().isEmpty());
    }
};

QTEST_MAIN(TestVoiceRecordingState)
#include "test_voice_recording_state.moc"
