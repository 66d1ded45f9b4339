#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace veltro {

namespace platform {
class AudioRecording;
class AudioRecorder;
}  // namespace platform

// A finished voice recording: the whole file, its length by the clock, its type.
struct VoiceRecording {
    QByteArray bytes;
    qint64 durationMs = 0;
    QString mime = QStringLiteral("audio/mp4");
};

struct VoiceRecorderSettings {
    // Where recordings are made; when empty, a folder of the recorder's own under the system's
    // temporary folder, open to the user alone and removed with the recorder.
    QString folder;
    // What durations are measured with; a steady clock unless given.
    std::function<std::chrono::milliseconds()> clock;
};

// One chat screen's voice recorder over the platform's audio recording, whose recorder is made
// on first use. A recording goes into "voice_" + microseconds + ".m4a" in its folder; stop
// reads it back whole and deletes that file, so no recording stays behind there. The
// caller keeps the recorder alive until each operation it awaits has ended.
class VoiceRecorder {
public:
    explicit VoiceRecorder(platform::AudioRecording* recording,
                           VoiceRecorderSettings settings = {});
    ~VoiceRecorder();
    VoiceRecorder(const VoiceRecorder&) = delete;
    VoiceRecorder& operator=(const VoiceRecorder&) = delete;

    // False, starting nothing, without microphone access (or without audio recording on this
    // host); true once recording runs. A failure of the recorder itself throws.
    QCoro::Task<bool> start();
    // Ends the recording; nothing when none was started. The duration is the time from the
    // start to this call, in whole milliseconds (0 when nothing was started).
    QCoro::Task<std::optional<VoiceRecording>> stop();
    // Ends and discards the recording; never fails.
    QCoro::Task<void> cancel();
    // Lets go of the recorder at once (the screen closes); a running recording is discarded.
    void dispose();

private:
    std::shared_ptr<platform::AudioRecorder> recorder();
    std::chrono::milliseconds now() const;
    QString folder();

    platform::AudioRecording* m_recording;
    VoiceRecorderSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_ownFolder;  // made on the first start without a folder
    std::shared_ptr<platform::AudioRecorder> m_recorder;
    std::optional<std::chrono::milliseconds> m_startedAt;
    QString m_path;
    bool m_disposed = false;
};

}  // namespace veltro
