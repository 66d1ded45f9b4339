// The voice recorder over a fake audio recording and a fake clock: it records into
// "voice_<microseconds>.m4a" in its folder with the voice settings (AAC 128 kbit/s, 44.1 kHz,
// mono, no capture processing); without microphone access or without audio recording it starts
// nothing; a stop gives the file's bytes, the time since the start and "audio/mp4", and removes
// the file; a stop without a recording, also after a cancel, gives nothing; a start failure
// reaches the caller; the platform's recorder is made on first use and disposed with it.
#include "await_task.h"
#include "fake_audio_recording.h"
#include "features/media/voice/voice_recorder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;
using veltro::test::awaitTask;

namespace {
constexpr QFileDevice::Permissions kOthersAndGroup =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}  // namespace

class TestVoiceRecorder : public QObject {
    Q_OBJECT

    test::FakeAudioRecording audio;
    std::chrono::milliseconds clock{5'000'000};
    std::unique_ptr<QTemporaryDir> folder;

    std::unique_ptr<VoiceRecorder> make(platform::AudioRecording* recording) {
        return std::make_unique<VoiceRecorder>(
            recording, VoiceRecorderSettings{folder->path(), [this] { return clock; }});
    }

private slots:
    void init() {
        audio = {};
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    void recordsIntoANamedFileWithTheVoiceSettings() {
        auto recorder = make(&audio);
        QVERIFY(awaitTask(recorder->start()));
        QCOMPARE(audio.started.size(), 1);
        const QFileInfo file(audio.started.first());
        QCOMPARE(file.absolutePath(), QDir(folder->path()).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^voice_\\d{16}\\.m4a$"))
                     .match(file.fileName())
                     .hasMatch(),
                 qPrintable(file.fileName()));
        const platform::AudioRecordingSettings& s = audio.lastSettings;
        QCOMPARE(s.bitRate, 128000);
        QCOMPARE(s.sampleRate, 44100);
        QCOMPARE(s.channels, 1);
        QVERIFY(!s.autoGainControl && !s.echoCancellation && !s.noiseSuppression);
    }

    // Without a folder of its own choosing a recording is made in a folder only the user may
    // enter, never in the temporary folder every user shares; it goes with the recorder.
    void recordsIntoAPrivateFolderByDefault() {
        const QString sharedTemp = folder->path();
        qputenv("TMPDIR", QFile::encodeName(sharedTemp));
        auto recorder = std::make_unique<VoiceRecorder>(&audio);
        QVERIFY(awaitTask(recorder->start()));
        qunsetenv("TMPDIR");
        QCOMPARE(audio.started.size(), 1);
        const QString recordingFolder = QFileInfo(audio.started.first()).absolutePath();
        QCOMPARE(QFileInfo(recordingFolder).absolutePath(), QDir(sharedTemp).absolutePath());
        QVERIFY(QFileInfo(recordingFolder).isDir());
        QCOMPARE(QFileInfo(recordingFolder).permissions() & kOthersAndGroup,
                 QFileDevice::Permissions());
        QVERIFY(awaitTask(recorder->stop()));
        recorder.reset();
        QVERIFY(QDir(sharedTemp).isEmpty());
    }

    void startsNothingWithoutAMicrophone_data() {
        QTest::addColumn<bool>("withRecording");
        QTest::newRow("microphone refused") << true;
        QTest::newRow("no audio recording on this host") << false;
    }
    void startsNothingWithoutAMicrophone() {
        QFETCH(bool, withRecording);
        audio.microphone = false;
        auto recorder = make(withRecording ? &audio : nullptr);
        QVERIFY(!awaitTask(recorder->start()));
        QVERIFY(audio.started.isEmpty());
        QVERIFY(!awaitTask(recorder->stop()).has_value());
    }

    void stopGivesTheRecordingAndRemovesItsFile() {
        auto recorder = make(&audio);
        QVERIFY(awaitTask(recorder->start()));
        clock += 1234ms;
        const std::optional<VoiceRecording> recording = awaitTask(recorder->stop());
        QVERIFY(recording.has_value());
        QCOMPARE(recording->bytes, audio.recordedBytes);
        QCOMPARE(recording->durationMs, qint64(1234));
        QCOMPARE(recording->mime, QStringLiteral("audio/mp4"));
        QVERIFY(!QFileInfo::exists(audio.started.first()));
        // Nothing runs any more.
        QVERIFY(!awaitTask(recorder->stop()).has_value());
    }

    void stopAfterACancelGivesNothing() {
        auto recorder = make(&audio);
        // Cancelling before anything was recorded makes no recorder.
        awaitTask(recorder->cancel());
        QCOMPARE(audio.recordersMade, 0);
        QVERIFY(awaitTask(recorder->start()));
        awaitTask(recorder->cancel());
        QCOMPARE(audio.cancels, 1);
        QVERIFY(!awaitTask(recorder->stop()).has_value());
    }

    void startFailureReachesTheCaller() {
        audio.startError = "no such device";
        auto recorder = make(&audio);
        QVERIFY_THROWS_EXCEPTION(platform::AudioRecordingError, awaitTask(recorder->start()));
        audio.startError.reset();
        QVERIFY(awaitTask(recorder->start()));
    }

    void platformRecorderIsMadeOnFirstUseAndDisposedOnce() {
        { auto unused = make(&audio); }
        QCOMPARE(audio.recordersMade, 0);
        QCOMPARE(audio.disposals, 0);
        auto recorder = make(&audio);
        QVERIFY(awaitTask(recorder->start()));
        QVERIFY(awaitTask(recorder->stop()).has_value());
        QVERIFY(awaitTask(recorder->start()));
        QCOMPARE(audio.recordersMade, 1);
        recorder->dispose();
        QCOMPARE(audio.disposals, 1);
        QVERIFY(!audio.running);
        recorder.reset();
        QCOMPARE(audio.disposals, 1);
    }
};

QTEST_MAIN(TestVoiceRecorder)
#include "test_voice_recorder.moc"
