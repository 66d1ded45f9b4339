// The media engine's playing player on videos made here by ffmpeg: frames reach the sink at
// the width it asks for, the reported width, duration and position, muted and then with sound,
// endless repetition, pause and play, and the refusals (a source off the allowed kinds, a
// missing library, a file that is no video). The sound goes to the engine's null output.
#include "mpv_media_player.h"
#include "mpv_video_player.h"
#include "platform/video_output.h"

#include "await_task.h"
#include "generated_media.h"

#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace veltro;
using std::chrono::milliseconds;
using veltro::test::awaitTask;

namespace {

// Keeps the last frame and counts them, asking for a fixed width.
class RecordingSink final : public platform::VideoFrameSink {
public:
    explicit RecordingSink(int width) : m_width(width) {}
    int shownWidth() const override { return m_width; }
    void present(const QImage& frame) override {
        const QMutexLocker lock(&m_mutex);
        m_last = frame;
        ++frames;
    }
    QImage last() const {
        const QMutexLocker lock(&m_mutex);
        return m_last;
    }
    std::atomic<int> frames{0};

private:
    int m_width;
    mutable QMutex m_mutex;
    QImage m_last;
};

// What the player reported, as the views keep it.
struct Reports {
    int width = 0;
    bool playing = false;
    qint64 position = -1;
    qint64 duration = 0;
    QString failure;
    qint64 highestPosition = 0;
    bool wrapped = false;  // the position went back near the start after the end

    platform::VideoPlayer::Handlers handlers() {
        return {.videoWidth = [this](int w) { width = w; },
                .playingChanged = [this](bool p) { playing = p; },
                .position =
                    [this](milliseconds at) {
                        if (highestPosition > duration - 400 && duration > 0 && at.count() < 300)
                            wrapped = true;
                        highestPosition = std::max(highestPosition, qint64(at.count()));
                        position = at.count();
                    },
                .duration = [this](milliseconds length) { duration = length.count(); },
                .failed = [this](const QString& why) { failure = why; }};
    }
};

}  // namespace

class TestMpvPlayback : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clip;  // 320 x 240, 1.2 s, with a tone

    std::unique_ptr<plugins::MpvMediaPlayer> engine() {
        return std::make_unique<plugins::MpvMediaPlayer>(
            plugins::MpvMediaPlayerSettings{.audioOutput = QStringLiteral("null")});
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(test::makeVideo(m_clip, QSize(320, 240), 1.2, true));
    }

    void playsMutedThenWithSoundIntoTheSink() {
        auto media = engine();
        // Declared before the player, which reports to them until it is released.
        Reports reports;
        RecordingSink sink(160);
        std::unique_ptr<platform::VideoPlayer> player = media->createPlayer();
        auto* mpv = dynamic_cast<plugins::MpvVideoPlayer*>(player.get());
        QVERIFY(mpv);
        player->setHandlers(reports.handlers());
        player->setFrameSink(&sink);
        player->setLoopEndlessly(true);
        player->setVolume(0);
        awaitTask(player->open(m_clip, true));

        QTRY_COMPARE(reports.width, 320);
        QTRY_VERIFY(reports.playing);
        QTRY_VERIFY(sink.frames.load() > 3);
        const QImage frame = sink.last();
        QCOMPARE(frame.size(), QSize(160, 120));  // the asked width, the aspect kept
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        QVERIFY(frame.pixelColor(80, 60) != QColor(Qt::black));  // a picture, not an empty frame
        QCOMPARE(qAlpha(frame.pixel(80, 60)), 255);              // opaque, as the views draw it
        QTRY_COMPARE(reports.duration, qint64(1200));
        QCOMPARE(mpv->engineNumber("volume"), std::optional<double>(0));

        player->setVolume(100);
        player->play();
        QCOMPARE(mpv->engineNumber("volume"), std::optional<double>(100));
        QCOMPARE(mpv->engineNumber("mute").value_or(0), 0.0);

        // Endless: the position comes back to the start and the player keeps playing.
        QTRY_VERIFY_WITH_TIMEOUT(reports.wrapped, 8000);
        QVERIFY(reports.playing);
        QVERIFY(reports.failure.isEmpty());
    }

    void pausesPlaysAndSeeks() {
        auto media = engine();
        // Declared before the player, which reports to them until it is released.
        Reports reports;
        std::unique_ptr<platform::VideoPlayer> player = media->createPlayer();
        player->setHandlers(reports.handlers());
        awaitTask(player->open(m_clip, false));  // opened paused
        QTRY_COMPARE(reports.width, 320);
        QTest::qWait(200);
        QVERIFY(!reports.playing);
        player->seek(milliseconds(600));
        QTRY_VERIFY(reports.position >= 550 && reports.position <= 700);
        player->play();
        QTRY_VERIFY(reports.playing);
        player->pause();
        QTRY_VERIFY(!reports.playing);
        // Played to its end without repetition, play starts it again from the beginning.
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(!reports.playing && reports.highestPosition >= 1100, 5000);
        player->play();
        QTRY_VERIFY(reports.playing);
        QTRY_VERIFY(reports.position < 600);
    }

    void refusals_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("relative path") << "clip.mp4";
        QTest::newRow("file address") << "file:///etc/passwd";
        QTest::newRow("missing file") << "/no/such/video.mp4";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/a.mp4";
    }
    void refusals() {
        QFETCH(QString, source);
        auto media = engine();
        std::unique_ptr<platform::VideoPlayer> player = media->createPlayer();
        QVERIFY_THROWS_EXCEPTION(platform::MediaPlayerError, awaitTask(player->open(source, true)));
    }

    void missingLibraryFailsTheOpen() {
        plugins::MpvMediaPlayer broken({.libraryName = QStringLiteral("libmpv-not-here.so.9")});
        std::unique_ptr<platform::VideoPlayer> player = broken.createPlayer();
        QVERIFY_THROWS_EXCEPTION(platform::MediaPlayerError, awaitTask(player->open(m_clip, true)));
    }

    void notAVideoIsReported() {
        const QString path = m_dir.filePath(QStringLiteral("notes.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video at all");
        file.close();
        auto media = engine();
        // Declared before the player, which reports to them until it is released.
        Reports reports;
        std::unique_ptr<platform::VideoPlayer> player = media->createPlayer();
        player->setHandlers(reports.handlers());
        awaitTask(player->open(path, true));
        QTRY_VERIFY(!reports.failure.isEmpty());
        QCOMPARE(reports.width, 0);
    }

    void releasedWhileOpening() {
        auto media = engine();
        std::unique_ptr<platform::VideoPlayer> player = media->createPlayer();
        QCoro::Task<void> opening = player->open(m_clip, true);
        player.reset();  // the view went away before the engine was made
        awaitTask(std::move(opening));
    }
};

QTEST_GUILESS_MAIN(TestMpvPlayback)
#include "test_mpv_playback.moc"
