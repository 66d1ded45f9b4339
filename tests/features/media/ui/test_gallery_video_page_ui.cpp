// The gallery's video page on screen, with libmpv playing a video made here by ffmpeg: the
// video whole on black with its controls, playing as the current page, pausing with the centre
// button; a page without any source shows its text. Screenshots wide and narrow.
#include "chat_screens_fixture.h"
#include "core/theme/app_fonts.h"
#include "features/media/video/video_renderer.h"
#include "features/media/video/video_view.h"
#include "generated_media.h"
#include "mpv_media_player.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

// Plays a short generated clip in a small QML scene through a real MpvMediaPlayer and reads the
// page's state from items found by name. The clip and the player are made once in initTestCase and
// shared by the tests, while each test gets a new ChatScreensFixture that is handed the player. A
// test writes its scene with pageScreen, installs the fixture into the QML engine as the window is
// shown, then polls item properties, because playback runs on its own time.
class TestGalleryVideoPageUi : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<plugins::MpvMediaPlayer> m_engine;
    // Given a raw pointer to the player in m_engine, so it is declared after it: members are
    // destroyed in reverse order, which takes ui first, then this, then the player.
    std::unique_ptr<ChatScreensFixture> fx;
    RootScreenWindow ui;

    // A black page holding one video page for `localPath` (none when empty).
    QUrl pageScreen(const QString& localPath) {
        // An empty path gives page_none.qml and any other gives page_clip.qml, so the wide and
        // narrow rows rewrite the same file.
        const QString path = m_dir.filePath(
            QStringLiteral("page_%1.qml").arg(localPath.isEmpty() ? "none" : "clip"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(
            QStringLiteral(
                "import QtQuick\nimport Veltro.Media\n"
                "Rectangle {\n"
                "    color: \"black\"\n"
                "    GalleryVideoPage {\n"
                "        anchors.fill: parent\n"
                "        isActive: true\n"
                "        item: ({ attachmentId: \"\", clientMsgId: \"cm-1\", isVideo: true })\n"
                "        localPath: \"%1\"\n"
                "    }\n"
                "}\n")
                .arg(localPath)
                .toUtf8());
        // `file` is flushed and closed as it leaves scope, so the whole scene is on disk before
        // the caller loads the URL.
        return QUrl::fromLocalFile(path);
    }

private slots:
    void initTestCase() {
        loadAppFonts();
        QVERIFY(m_dir.isValid());
        // Set before the player is made, so a later lookup of the XDG config folder finds the
        // temporary one and not the user's own settings.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(makeVideo(m_clip, QSize(640, 360), 3.0, true));
        m_engine = std::make_unique<plugins::MpvMediaPlayer>(
            plugins::MpvMediaPlayerSettings{.audioOutput = QStringLiteral("null")});
    }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        fx->mediaPlayer = m_engine.get();
        QVERIFY(fx->startDemo());
    }
    void cleanup() {
        // The window's engine has the fixture installed in it, so the window goes first.
        ui.reset();
        fx.reset();
    }

    void playsWithItsControls_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1000, 700);
        QTest::newRow("narrow") << QSize(420, 800);
    }
    void playsWithItsControls() {
        QFETCH(QSize, size);
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, size, pageScreen(m_clip));
        auto* surface =
            qobject_cast<VideoView*>(ui.waitItem(QStringLiteral("gallery_video_surface")));
        QVERIFY(surface);
        // More than two frames shows that the video is moving, where a single frame could be a
        // still.
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() > 2, 10000);
        QVERIFY(surface->property("contain").toBool());
        QQuickItem* duration = ui.waitItem(QStringLiteral("gallery_video_duration"));
        QVERIFY(duration);
        QTRY_COMPARE(duration->property("text").toString(), QStringLiteral("00:03"));
        QVERIFY(ui.waitItem(QStringLiteral("gallery_video_toggle")));
        // Waits until playback has left the start, so the pause below happens part way through the
        // clip.
        QTRY_VERIFY(
            ui.waitItem(QStringLiteral("gallery_video_position"))->property("text").toString() !=
            "00:00");
        // The whole video on black: the bands above and below stay black in a wide window.
        const QImage shot = ui.window().grabWindow();
        // Fitted whole into 1000x700, the 640x360 clip is 1000 wide and about 562 high, which
        // leaves bands of about 69 pixels; row 4 lies well inside the upper one.
        if (size.width() > size.height())
            QCOMPARE(shot.pixelColor(size.width() / 2, 4), QColor(Qt::black));
        ui.shoot(QStringLiteral("gallery_video_page_%1")
                     .arg(size.width() > size.height() ? "wide" : "narrow"));

        clickItem(*ui.waitItem(QStringLiteral("gallery_video_toggle")));  // pause
        // Gives the pause time to take effect before the position is read as the reference.
        QTest::qWait(300);
        const QString pausedAt =
            ui.waitItem(QStringLiteral("gallery_video_position"))->property("text").toString();
        // Longer than one second, the smallest step the position text can show, so a clip still
        // running would have changed it.
        QTest::qWait(1200);
        QCOMPARE(ui.waitItem(QStringLiteral("gallery_video_position"))->property("text").toString(),
                 pausedAt);
        ui.shoot(QStringLiteral("gallery_video_page_paused_%1")
                     .arg(size.width() > size.height() ? "wide" : "narrow"));
    }

    void withoutSourceShowsItsText() {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, QSize(420, 800),
                pageScreen(QString()));
        QQuickItem* error = ui.waitItem(QStringLiteral("gallery_video_error"));
        QVERIFY(error);
        QCOMPARE(error->property("text").toString(), QStringLiteral("Нет источника видео"));
        // The toggle has to stay in the item tree and only be hidden, since the found item is used
        // directly.
        QVERIFY(!findItem(ui.window(), QStringLiteral("gallery_video_toggle"))->isVisible());
        ui.shoot(QStringLiteral("gallery_video_page_no_source"));
    }
};

QTEST_MAIN(TestGalleryVideoPageUi)
#include "test_gallery_video_page_ui.moc"
