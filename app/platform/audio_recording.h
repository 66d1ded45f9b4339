#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace veltro::platform {

// What the recorder could not do: no audio engine, a device that refused to open, a pipeline
// that failed or did not finish in time.
class AudioRecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a voice message is recorded: AAC-LC in an MP4 file, with the capture's own processing
// (gain control, echo cancellation, noise suppression) left off.
struct AudioRecordingSettings {
    int bitRate = 128000;
    int sampleRate = 44100;
    int channels = 1;
    bool autoGainControl = false;
    bool echoCancellation = false;
    bool noiseSuppression = false;
};

// One recorder: at most one recording at a time, into a file. Every operation runs on the
// thread that made the recorder.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    // Whether the microphone may be used now.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts recording into `path` (replacing a recording still running, which is discarded);
    // answers once the capture runs. Throws AudioRecordingError when it cannot start.
    virtual QCoro::Task<void> start(QString path, AudioRecordingSettings settings) = 0;
    // Ends the recording and finishes its file; answers the file's path, or nothing when no
    // recording ran. Throws AudioRecordingError when the recording failed.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Ends the recording and deletes its file; never fails.
    virtual QCoro::Task<void> cancel() = 0;
    // Like cancel, at once and without waiting; the recorder records nothing afterwards.
    virtual void dispose() = 0;
};

// Audio recording to a file.
class AudioRecording {
public:
    static constexpr const char* registrationName = "audio_recording";
    virtual ~AudioRecording() = default;

    virtual std::unique_ptr<AudioRecorder> createRecorder() = 0;
};

}  // namespace veltro::platform
