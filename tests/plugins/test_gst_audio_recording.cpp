// Voice recording through GStreamer against a private PulseAudio server whose microphone hears
// a 440 Hz tone (scripts/with-virtual-mic.sh): about 1.2 s recorded give a duration of about
// 1200 ms, "audio/mp4", and a file that ffprobe reads as AAC-LC at 44.1 kHz, one channel, in
// MP4, with the tone in it; while it records, the file is the owner's alone; discarding deletes
// it; the device monitor finds the microphone, and without one nothing starts.
#include "await_task.h"
#include "features/media/voice/voice_recorder.h"
#include "gst_audio_recording.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

// Error output is merged in because ffmpeg writes its report there. The result is empty if the
// program cannot start or takes over 30 seconds; the exit code is not looked at.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) return {};
    return process.readAll();
}

// Anything that is not valid JSON, such as an empty or an error text, gives an empty object, and
// the checks on its fields then fail.
QJsonObject probe(const QString& path) {
    const QByteArray json =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
             QStringLiteral("json"), QStringLiteral("-show_streams"),
             QStringLiteral("-show_format"), path});
    return QJsonDocument::fromJson(json).object();
}

// The loudest sample in dB, as ffmpeg's volume detection reports it.
double maxVolume(const QString& path) {
    // The null output makes ffmpeg decode the file without writing one. Full scale is 0 dB and
    // quieter sound is negative; if no figure is found, -1000 stands for it and falls below any
    // sensible limit.
    const QString log =
        QString::fromUtf8(run(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-nostdin"), QStringLiteral("-i"), path,
                               QStringLiteral("-af"), QStringLiteral("volumedetect"),
                               QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(log);
    return match.hasMatch() ? match.captured(1).toDouble() : -1000.0;
}

}  // namespace

// Each test makes its own VoiceRecorder over the shared audio source, writing to a folder that is
// new for each test. The tests then watch that folder to see when a recording exists and when it
// is gone.
class TestGstAudioRecording : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    plugins::GstAudioRecording recording;

    std::shared_ptr<VoiceRecorder> make(platform::AudioRecording* audio) {
        return std::make_shared<VoiceRecorder>(audio, VoiceRecorderSettings{folder->path(), {}});
    }
    // Sees only names of the form voice_*.m4a, so the test's own copy.m4a in the same folder is
    // not counted.
    QStringList recordings() const {
        return QDir(folder->path()).entryList({QStringLiteral("voice_*.m4a")}, QDir::Files);
    }

private slots:
    // Qt Test calls this before each test function. Replacing the pointer deletes the previous
    // folder with whatever is in it.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    void recordsTheMicrophoneAsAacInMp4() {
        auto recorder = make(&recording);
        // The time to start is only reported at the end and has no limit; the recorded time is
        // measured from after the start.
        QElapsedTimer starting;
        starting.start();
        QVERIFY(awaitTask(recorder->start()));
        const qint64 startMs = starting.elapsed();
        QElapsedTimer recorded;
        recorded.start();

        // While it records, nobody but the owner may read the file.
        QTRY_COMPARE(recordings().size(), 1);
        const QFile::Permissions permissions =
            QFile::permissions(QDir(folder->path()).filePath(recordings().first()));
        // Masks out the owner's bits and expects none of the others: mode 0600 passes, while 0640
        // would leave ReadGroup set.
        QCOMPARE(permissions &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        // Takes off the time the checks above have used: after 150 ms of them it waits 1050 ms
        // more.
        QTest::qWait(1200 - int(recorded.elapsed()));
        const std::optional<VoiceRecording> voice = awaitTask(recorder->stop(), 10000);
        QVERIFY(voice.has_value());
        // The full 1200 ms have passed by now, so less would be wrong; the 300 ms above leave room
        // for the calls themselves.
        QVERIFY2(voice->durationMs >= 1200 && voice->durationMs < 1500,
                 qPrintable(QString::number(voice->durationMs)));
        QCOMPARE(voice->mime, QStringLiteral("audio/mp4"));
        // The recording comes back as bytes, and its file must be gone once stop() has answered.
        QVERIFY(recordings().isEmpty());

        // ffprobe and ffmpeg read from a path, so the bytes are written out again, and closed to
        // be complete on disk before the probe.
        const QString copy = folder->filePath(QStringLiteral("copy.m4a"));
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(voice->bytes);
        out.close();
        const QJsonObject info = probe(copy);
        // ffprobe names a family of formats in one string, such as "mov,mp4,m4a", hence a search
        // in it and not a comparison. On failure the whole probe is printed.
        QVERIFY2(info.value(QStringLiteral("format"))
                     .toObject()
                     .value(QStringLiteral("format_name"))
                     .toString()
                     .contains(QLatin1String("mp4")),
                 QJsonDocument(info).toJson().constData());
        const QJsonArray streams = info.value(QStringLiteral("streams")).toArray();
        QCOMPARE(streams.size(), 1);
        const QJsonObject audio = streams.first().toObject();
        QCOMPARE(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        QCOMPARE(audio.value(QStringLiteral("profile")).toString(), QStringLiteral("LC"));
        QCOMPARE(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
        QCOMPARE(audio.value(QStringLiteral("channels")).toInt(), 1);
        // The sound in the file covers most of the time recorded.
        const double seconds = info.value(QStringLiteral("format"))
                                   .toObject()
                                   .value(QStringLiteral("duration"))
                                   .toString()
                                   .toDouble();
        // Sound may start later than the clock, so 0.8 s is enough. The upper limit follows the
        // measured duration: 1250 ms allows less than 1.55 s. A missing duration reads as 0 and
        // fails.
        QVERIFY2(seconds > 0.8 && seconds < voice->durationMs / 1000.0 + 0.3,
                 qPrintable(QString::number(seconds)));
        // And it is the tone the microphone hears, not silence.
        const double loudest = maxVolume(copy);
        QVERIFY2(loudest > -20.0, qPrintable(QString::number(loudest)));
        qInfo("started in %lld ms; %lld ms by the clock, %.3f s of sound, loudest %.1f dB", startMs,
              voice->durationMs, seconds, loudest);
    }

    void discardingDeletesTheRecording() {
        auto recorder = make(&recording);
        QVERIFY(awaitTask(recorder->start()));
        QTRY_COMPARE(recordings().size(), 1);
        // Lets some sound reach the recorder, so that a recording well under way is discarded and
        // not one just begun.
        QTest::qWait(300);
        awaitTask(recorder->cancel());
        QVERIFY(recordings().isEmpty());
        // With the recording cancelled there is nothing left to stop, and the answer is empty.
        QVERIFY(!awaitTask(recorder->stop()).has_value());
        // The recorder records again afterwards.
        QVERIFY(awaitTask(recorder->start()));
        QTest::qWait(300);
        QVERIFY(awaitTask(recorder->stop(), 10000).has_value());
    }

    void disposingMidRecordingLetsGo() {
        auto recorder = make(&recording);
        QVERIFY(awaitTask(recorder->start()));
        QTRY_COMPARE(recordings().size(), 1);
        // Nothing is awaited here, so the file must already be gone when dispose() returns. After
        // that the recorder refuses to start again.
        recorder->dispose();
        QVERIFY(recordings().isEmpty());
        QVERIFY(!awaitTask(recorder->start()));
    }

    void microphonePresenceDecidesTheStart() {
        // The sound server's source counts as the microphone.
        QVERIFY(awaitTask(recording.createRecorder()->hasPermission()));
        // Only the presence check is replaced. The sound server still has its microphone, so the
        // refusal comes from the check and not from a failed recording.
        plugins::GstAudioRecording without({.microphonePresent = [] { return false; }});
        auto recorder = make(&without);
        QVERIFY(!awaitTask(recorder->start()));
        // The refusal has to come before any file is created.
        QVERIFY(recordings().isEmpty());
    }
};

QTEST_MAIN(TestGstAudioRecording)
#include "test_gst_audio_recording.moc"
