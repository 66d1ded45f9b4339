// The GStreamer plug-ins behind the runner's lazy stand-ins: the module opens on the first call
// and makes working plug-ins, a missing module fails each call with its interface's own error
// (and is tried again), and the program itself does not link GStreamer, which is what keeps it
// off the start-up path.
#include "lazy_gst_plugins.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace veltro;
using namespace veltro::plugins;

class TestLazyGstPlugins : public QObject {
    Q_OBJECT
private slots:
    void theModuleMakesWorkingPlugins() {
        QVERIFY2(QFile::exists(QStringLiteral(VELTRO_GST_MODULE_PATH)), VELTRO_GST_MODULE_PATH);
        const auto module =
            std::make_shared<GstModuleLoader>(QStringLiteral(VELTRO_GST_MODULE_PATH));
        LazyAudioPlayback playback(module);
        QVERIFY(playback.createPlayer() != nullptr);
        QVERIFY(playback.createPlayer() != nullptr);  // the same plug-in, a second player
        LazyAudioRecording recording(module);
        const auto recorder = recording.createRecorder();
        QVERIFY(recorder != nullptr);
        recorder->dispose();
        LazyWebRtc webRtc(module);
        const auto peer = webRtc.createPeerConnection(QJsonObject{});
        QVERIFY(peer != nullptr);
        peer->close();
        // The device check answers either way here; it must not throw.
        module->entry().deviceFound(QStringLiteral("Audio/Source"));
    }

    void aMissingModuleFailsEachCallWithItsInterfacesError() {
        const auto module =
            std::make_shared<GstModuleLoader>(QStringLiteral("/nonexistent/libveltro_gst.so"));
        LazyAudioPlayback playback(module);
        LazyAudioRecording recording(module);
        LazyWebRtc webRtc(module);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY_THROWS_EXCEPTION(platform::AudioPlaybackError, playback.createPlayer());
            QVERIFY_THROWS_EXCEPTION(platform::AudioRecordingError, recording.createRecorder());
            QVERIFY_THROWS_EXCEPTION(platform::WebRtcError,
                                     webRtc.createPeerConnection(QJsonObject{}));
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, module->entry());
    }

    void theProgramDoesNotLinkGStreamer() {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"),
                      {QStringLiteral("-d"), QStringLiteral(VELTRO_PROGRAM_PATH)});
        QVERIFY(readelf.waitForFinished(30000));
        const QByteArray dynamic = readelf.readAllStandardOutput();
        QVERIFY2(dynamic.contains("NEEDED"), dynamic.constData());
        for (const char* library : {"libgst", "libnice"})
            QVERIFY2(!dynamic.contains(library), library);
    }
};

QTEST_GUILESS_MAIN(TestLazyGstPlugins)
#include "test_lazy_gst_plugins.moc"
