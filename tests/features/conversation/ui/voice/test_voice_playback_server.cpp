// A voice message played for real: a recording made here by ffmpeg, stored on the stand-in
// server, streamed from its signed address through the GStreamer audio plug-in into a sink that
// plays in real time without a sound server. The time counts up, the end brings the total and
// the play button back, and a press then plays it again from the start. Addresses off the web
// and streams that are no recording are refused.
#include "gst_audio_playback.h"

#include "features/conversation/ui/voice/voice_bubble_state.h"
#include "generated_media.h"
#include "settings_fixture.h"

#include <QFile>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

plugins::GstAudioPlaybackSettings realTimeWithoutSoundServer() {
    plugins::GstAudioPlaybackSettings settings;
    settings.audioSink = QStringLiteral("fakesink sync=true");
    settings.positionInterval = std::chrono::milliseconds(50);
    settings.loadTimeout = std::chrono::milliseconds(8000);
    return settings;
}

MessageRecord voiceMessage(const QString& attachmentId, qint64 durationMs) {
    Message message;
    message.chatId = QStringLiteral("c-1");
    message.seq = 3;
    message.kind = MessageKind::voice;
    MessageMedia media;
    media.attachmentId = attachmentId;
    media.mime = QStringLiteral("audio/mp4");
    media.durationMs = durationMs;
    message.media = media;
    return MessageRecord(message);
}

}  // namespace

class TestVoicePlaybackServer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QByteArray m_recording;  // 1.5 s of a tone, AAC in m4a

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("voice.m4a"));
        QVERIFY(makeSound(path, 1.5));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_recording = file.readAll();
    }

    void playsFromTheSignedAddressToTheEndAndAgain() {
        plugins::GstAudioPlayback playback(realTimeWithoutSoundServer());
        SettingsFixture fx;
        fx.audioPlayback = &playback;
        QVERIFY(fx.startSignedIn());
        const QString id =
            fx.server.createAttachment(fx.account.id, m_recording, QStringLiteral("audio/mp4"));
        VoiceBubbleState state({fx.media.get(), nullptr, &fx.screens->messages()});
        state.setMessage(voiceMessage(id, 1500));
        QCOMPARE(state.timeText(), QStringLiteral("0:01"));

        state.toggle();
        QTRY_VERIFY_WITH_TIMEOUT(state.playing(), 8000);
        QVERIFY(!state.loading());
        QTRY_VERIFY(state.position() > 300);
        QVERIFY(state.progress() > 0);
        QVERIFY(qAbs(state.total() - 1500) < 150);  // the player's own duration

        QTRY_VERIFY_WITH_TIMEOUT(!state.playing(), 5000);
        QCOMPARE(state.position(), qint64(0));
        QCOMPARE(state.progress(), 0.0);
        QCOMPARE(state.timeText(), QStringLiteral("0:01"));
        QVERIFY(fx.lastMessage().isEmpty());

        // After the end a press starts from the beginning.
        state.toggle();
        QTRY_VERIFY_WITH_TIMEOUT(state.playing(), 8000);
        QTRY_VERIFY(state.position() > 200);
        state.toggle();
        QTRY_VERIFY(!state.playing());
        const qint64 pausedAt = state.position();
        QTest::qWait(300);
        QVERIFY(qAbs(state.position() - pausedAt) < 60);  // paused stays put
        state.toggle();
        QTRY_VERIFY(state.playing());
        QTRY_VERIFY(state.position() > pausedAt + 100);
    }

    void refusedAddressesAndStreams_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("served");  // the address is the stand-in server's
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        QTest::newRow("no scheme") << "/tmp/voice.m4a" << false;
        QTest::newRow("not a recording") << "/downloads/version.json" << true;
        QTest::newRow("nothing there") << "/no/such/voice.m4a" << true;
    }
    void refusedAddressesAndStreams() {
        QFETCH(QString, url);
        QFETCH(bool, served);
        server::StandInServer server;
        QVERIFY(server.start());
        plugins::GstAudioPlayback playback(realTimeWithoutSoundServer());
        std::unique_ptr<platform::AudioPlayer> player = playback.createPlayer();
        const QString address = served ? server.origin().toString() + url : url;
        QVERIFY_THROWS_EXCEPTION(platform::AudioPlaybackError,
                                 awaitTask(player->setSourceUrl(address)));
    }
};

QTEST_MAIN(TestVoicePlaybackServer)
#include "test_voice_playback_server.moc"
