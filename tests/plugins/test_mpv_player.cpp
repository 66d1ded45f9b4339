// The media engine behind the media player: the first frame, size and duration of videos made
// here by ffmpeg; a missing library fails each call on its own; only local files and web
// addresses are opened; the user's engine configuration and scripts are never read; a source
// that gives no frame fails at the time-out.
#include "mpv_media_player.h"

#include "await_task.h"
#include "generated_media.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

namespace {
// Returns a null image when the bytes are not a JPEG, because the format is fixed rather than
// detected; the size comparison in stillOfVideo then fails. The data is set before the buffer is
// opened, as QBuffer ignores setData on an open buffer.
QImage decoded(const QByteArray& jpeg) {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "jpeg").read();
}
}  // namespace

class TestMpvPlayer : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests, so the environment already points into m_dir when the
    // first engine is made.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The engine would read these if it looked at the user's configuration: a wider aspect
        // and a script that leaves a mark.
        const QString config = m_dir.filePath(QStringLiteral("config/mpv"));
        // Creates the config folder as a parent of scripts, which the opening of mpv.conf below
        // relies on.
        QVERIFY(QDir().mkpath(config + QStringLiteral("/scripts")));
        QFile conf(config + QStringLiteral("/mpv.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // An aspect of 3 would stretch the picture far from the 4:3 of the first video, so reading
        // this file would upset the sizes compared in stillOfVideo.
        conf.write("video-aspect-override=3\n");
        conf.close();
        QFile script(config + QStringLiteral("/scripts/mark.lua"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Opening the file for writing is enough to create it; its existence alone is the mark
        // that stillOfVideo looks for.
        script.write(
            ("io.open('" + m_dir.filePath(QStringLiteral("script-ran")) + "', 'w'):close()\n")
                .toUtf8());
        script.close();
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        // HOME moves as well, so that a lookup falling back to the home folder does not reach the
        // real user's files.
        qputenv("HOME", m_dir.path().toUtf8());
    }

    void stillOfVideo_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("seconds");
        QTest::newRow("mp4") << "a.mp4" << QSize(320, 240) << 1.0;
        QTest::newRow("webm, portrait") << "b.webm" << QSize(120, 200) << 2.0;
        // At 120 ms this clip ends before the place the player would normally take its frame from,
        // yet a full-size poster is still expected.
        QTest::newRow("mov, shorter than the seek") << "c.mov" << QSize(64, 48) << 0.12;
    }
    void stillOfVideo() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(double, seconds);
        const QString path = m_dir.filePath(name);
        QVERIFY(test::makeVideo(path, size, seconds));
        plugins::MpvMediaPlayer player;
        const platform::VideoStill still = awaitTask(player.videoStill(path), 20000);
        QCOMPARE(still.width, std::optional<int>(size.width()));
        QCOMPARE(still.height, std::optional<int>(size.height()));
        QVERIFY(still.durationMs);
        // The optional is checked first because QVERIFY leaves the test on failure, so an empty
        // one is never dereferenced. The 60 ms margin allows for whole frames and container
        // rounding: 1.0 s passes from 940 to 1060 ms, 0.12 s from 60 to 180 ms.
        QVERIFY2(qAbs(*still.durationMs - qint64(seconds * 1000)) <= 60,
                 qPrintable(QString::number(*still.durationMs)));
        QVERIFY(still.posterJpeg);
        const QImage poster = decoded(*still.posterJpeg);
        QCOMPARE(poster.size(), size);
        // The test source is colourful: a frame was drawn, not an empty surface.
        QSet<QRgb> colours;
        // Samples every fourth pixel of the row a third of the way down, so 320 x 240 gives 80
        // samples at y = 80. The mask keeps the top three bits of each channel, so 0x00 and 0x1f
        // count as one colour and slight JPEG noise does not pass for a picture.
        for (int x = 0; x < poster.width(); x += 4)
            colours.insert(poster.pixel(x, poster.height() / 3) & 0xffe0e0e0);
        QVERIFY2(colours.size() > 4, "the poster is blank");
        QVERIFY2(!QFile::exists(m_dir.filePath(QStringLiteral("script-ran"))), "a user script ran");
    }

    void missingLibraryFailsEachCallAlone() {
        const QString path = m_dir.filePath(QStringLiteral("d.mp4"));
        QVERIFY(test::makeVideo(path, QSize(32, 32), 0.5));
        plugins::MpvMediaPlayer broken({.libraryName = QStringLiteral("libmpv-not-here.so.9")});
        QVERIFY_THROWS_EXCEPTION(platform::MediaPlayerError, awaitTask(broken.videoStill(path)));
        // The second call on the same object must throw again, neither hanging nor returning an
        // empty still after the first failure.
        QVERIFY_THROWS_EXCEPTION(platform::MediaPlayerError, awaitTask(broken.videoStill(path)));
        // A player with the default library still works in the same process, so the failed load
        // leaves nothing behind that affects other players.
        plugins::MpvMediaPlayer working;
        QCOMPARE(awaitTask(working.videoStill(path), 20000).width, std::optional<int>(32));
    }

    void onlyLocalFilesAndWebAddresses_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("allowed");
        const QString file = m_dir.filePath(QStringLiteral("e.mp4"));
        // Opening for writing creates an empty file. That is enough here, since the allowed rows
        // go only through isAllowedSource and are never played.
        QFile(file).open(QIODevice::WriteOnly);
        QTest::newRow("absolute path") << file << true;
        QTest::newRow("https") << "https://media.example.test/v.mp4?sig=1" << true;
        QTest::newRow("http") << "http://127.0.0.1:9/v.mp4" << true;
        QTest::newRow("relative path") << "e.mp4" << false;
        // An absolute path like the first row, refused only because no file is there.
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("none.mp4")) << false;
        QTest::newRow("stream extractor") << "ytdl://somevideo" << false;
        QTest::newRow("generated source") << "av://lavfi:testsrc" << false;
        QTest::newRow("file address") << "file:///etc/passwd" << false;
        QTest::newRow("playlist of commands") << "memory://#EXTM3U" << false;
        // The third slash follows the scheme directly, which leaves the host part empty.
        QTest::newRow("web address without a host") << "https:///v.mp4" << false;
    }
    void onlyLocalFilesAndWebAddresses() {
        QFETCH(QString, source);
        QFETCH(bool, allowed);
        QCOMPARE(plugins::MpvMediaPlayer::isAllowedSource(source), allowed);
        // A refused source must also fail in videoStill, which shows that the rule is applied on
        // the way to the engine and not just by the static check.
        if (!allowed) {
            plugins::MpvMediaPlayer player;
            QVERIFY_THROWS_EXCEPTION(platform::MediaPlayerError,
                                     awaitTask(player.videoStill(source)));
        }
    }

    // The path is absolute and the file exists, so the source rule lets it through and the failure
    // has to come from the content. A load error and the five-second time-out both satisfy the
    // check.
    void notAVideoFails() {
        const QString path = m_dir.filePath(QStringLiteral("text.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no video in here, only text");
        file.close();
        plugins::MpvMediaPlayer player;
        QVERIFY_THROWS_EXCEPTION(
            platform::MediaPlayerError,
            awaitTask(player.videoStill(path, {.firstFrameTimeout = std::chrono::seconds(5)}),
                      20000));
    }

    void silentSourceTimesOut() {
        // A loopback server that takes the connection and never answers.
        QTcpServer server;
        // No port is given, so the system picks a free one, and serverPort supplies it for the
        // address below.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) held.append(socket);
        });
        plugins::MpvMediaPlayer player;
        const QString address =
            QStringLiteral("http://127.0.0.1:%1/v.mp4").arg(server.serverPort());
        // Started before the call, so the elapsed time covers the whole wait. A refused connection
        // or an early error would end before 400 ms and fail the check below.
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(
            platform::MediaPlayerError,
            awaitTask(
                player.videoStill(address, {.firstFrameTimeout = std::chrono::milliseconds(400)}),
                20000));
        QVERIFY(clock.elapsed() >= 400);
        // Proves that the engine did connect, so the time-out came from the server's silence and
        // not from an address it never tried.
        QVERIFY(!held.isEmpty());
    }

private:
    // Holds the generated videos, the planted configuration and the script's mark for all tests;
    // the folder is removed with the test object.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "test_mpv_player.moc"
