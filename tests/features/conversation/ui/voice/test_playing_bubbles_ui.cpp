// The voice and round-video bubbles on the chat screen against the stand-in server, with the
// second demo account sending both: the voice message plays from its signed address through the
// GStreamer plug-in (into a sink without a sound server) and counts up; the round video plays
// muted through libmpv from its signed address, shows its frames in the circle, and a tap turns
// its sound on. Screenshots in both themes, wide and narrow.
#include "chat_screens_fixture.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/media/video/video_renderer.h"
#include "features/media/video/video_view.h"
#include "friend_client.h"
#include "generated_media.h"
#include "gst_audio_playback.h"
#include "mpv_media_player.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "screen_test_helpers.h"

#include <QFile>
#include <QQuickItem>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

const QString kDialog = QStringLiteral("Друг Veltro");

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestPlayingBubblesUi : public QObject, ChatScreenTestBase {
    Q_OBJECT
    QTemporaryDir m_dir;
    QByteArray m_voice;  // 2 s of a tone
    QByteArray m_round;  // 240 x 240, 2 s, with a tone
    std::unique_ptr<plugins::GstAudioPlayback> m_audio;
    std::unique_ptr<plugins::MpvMediaPlayer> m_video;

    void shootBothThemes(const QString& name) {
        for (const auto& [mode, suffix] :
             {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
            fx->screens->themeMode().set(mode);
            QTest::qWait(50);
            ui.shoot(name + QLatin1Char('_') + QLatin1String(suffix));
        }
        fx->screens->themeMode().set(ThemeMode::Light);
    }

    // The friend sends a voice message and a round video into the dialog.
    void friendSendsBoth() {
        FriendClient friendClient(fx->server);
        const Chat chat = chatTitled(kDialog);
        QVERIFY(!chat.id.isEmpty());
        const QString voiceId =
            fx->server.createAttachment(friendClient.userId, m_voice, QStringLiteral("audio/mp4"));
        const QString roundId =
            fx->server.createAttachment(friendClient.userId, m_round, QStringLiteral("video/mp4"));
        const nlohmann::ordered_json voice = {
            {"attachmentId", voiceId.toStdString()}, {"mime", "audio/mp4"}, {"durationMs", 65000}};
        awaitTask(friendClient.ws->sendMessage(chat.id, WsClient::newId(), QString(),
                                               QStringLiteral("voice"), voice));
        const nlohmann::ordered_json round = {
            {"attachmentId", roundId.toStdString()}, {"mime", "video/mp4"}, {"durationMs", 1600}};
        awaitTask(friendClient.ws->sendMessage(chat.id, WsClient::newId(), QString(),
                                               QStringLiteral("video_note"), round));
    }

private slots:
    void initTestCase() {
        loadAppFonts();
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        const QString voice = m_dir.filePath(QStringLiteral("voice.m4a"));
        const QString round = m_dir.filePath(QStringLiteral("round.mp4"));
        QVERIFY(makeSound(voice, 2.0));
        QVERIFY(makeVideo(round, QSize(240, 240), 2.0, true));
        m_voice = readAll(voice);
        m_round = readAll(round);
        plugins::GstAudioPlaybackSettings audio;
        audio.audioSink = QStringLiteral("fakesink sync=true");
        audio.positionInterval = std::chrono::milliseconds(50);
        m_audio = std::make_unique<plugins::GstAudioPlayback>(audio);
        m_video = std::make_unique<plugins::MpvMediaPlayer>(
            plugins::MpvMediaPlayerSettings{.audioOutput = QStringLiteral("null")});
    }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        fx->audioPlayback = m_audio.get();
        fx->mediaPlayer = m_video.get();
        QVERIFY(fx->startDemo());
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
    }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void voiceAndRoundVideoPlay_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("narrow") << 420;
    }
    void voiceAndRoundVideoPlay() {
        QFETCH(int, width);
        friendSendsBoth();
        openChatAt({width, 800}, kDialog);

        QQuickItem* time = ui.waitItem(QStringLiteral("voice_time"));
        QVERIFY(time);
        QTRY_COMPARE(time->property("text").toString(), QStringLiteral("1:05"));
        QVERIFY(visible(QStringLiteral("voice_play_icon")));
        QVERIFY(visible(QStringLiteral("video_note_duration")));

        // The round video starts by itself, muted, and shows its frames in the circle.
        auto* surface = qobject_cast<VideoView*>(ui.waitItem(QStringLiteral("video_note_surface")));
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->isVisible() && surface->framesShown() > 2, 10000);
        QVERIFY(!visible(QStringLiteral("video_note_placeholder")));
        QVERIFY(visible(QStringLiteral("video_note_speaker_off")));
        const QString suffix = width >= 900 ? QStringLiteral("wide") : QStringLiteral("narrow");
        shootBothThemes(QStringLiteral("playing_bubbles_idle_") + suffix);

        // The voice message plays from its signed address and counts up.
        clickItem(*ui.waitItem(QStringLiteral("voice_play_toggle")));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("voice_pause_icon")), 8000);
        QTRY_COMPARE(time->property("text").toString(), QStringLiteral("0:01"));
        auto* fill = ui.waitItem(QStringLiteral("voice_progress_fill"));
        QVERIFY(fill && fill->width() > 0);

        // A tap on the round video turns its sound on.
        // The chat opens at the first unread message, so only the circle's top may be in view.
        QQuickItem* round = ui.waitItem(QStringLiteral("video_note_bubble"));
        QVERIFY(round);
        QTest::mouseClick(&ui.window(), Qt::LeftButton, Qt::NoModifier,
                          round->mapToScene(QPointF(round->width() / 2, 40)).toPoint());
        QTRY_VERIFY(visible(QStringLiteral("video_note_speaker_on")));
        shootBothThemes(QStringLiteral("playing_bubbles_playing_") + suffix);

        // At the end the voice message shows its total and the play button again.
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("voice_play_icon")), 8000);
        QTRY_COMPARE(time->property("text").toString(), QStringLiteral("0:02"));
        QVERIFY(fx->lastMessage().isEmpty());
    }
};

QTEST_MAIN(TestPlayingBubblesUi)
#include "test_playing_bubbles_ui.moc"
