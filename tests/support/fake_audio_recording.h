/*
 * Hands out recorders that keep almost no state of their own: each writes its calls into the
 * recording object that made it and reads its answers from there. That object must therefore
 * outlive its recorders. A file appears only when `stop` follows a successful `start`.
 */
#pragma once

#include "platform/audio_recording.h"

#include <QFile>
#include <QStringList>

#include <optional>
#include <string>

namespace veltro::test {

// Records nothing: a stop writes `recordedBytes` as the file of the recording and reports it.
// It answers the microphone question with `microphone`, fails a start with `startError` and a
// stop with `stopError` when set, and counts what its recorders were asked.
class FakeAudioRecording final : public platform::AudioRecording {
public:
    bool microphone = true;
    // The text becomes the exception's message, and the failure repeats until the test clears it.
    std::optional<std::string> startError;
    std::optional<std::string> stopError;
    QByteArray recordedBytes = QByteArrayLiteral("recorded sound");

    int recordersMade = 0;
    QStringList started;  // the paths, in order
    platform::AudioRecordingSettings lastSettings;
    int stops = 0;
    int cancels = 0;
    int disposals = 0;
    // One flag for all recorders; `start` raises it, and `stop`, `cancel` and `dispose` lower it.
    bool running = false;

    std::unique_ptr<platform::AudioRecorder> createRecorder() override {
        ++recordersMade;
        return std::make_unique<Recorder>(*this);
    }

private:
    class Recorder final : public platform::AudioRecorder {
    public:
        explicit Recorder(FakeAudioRecording& owner) : m_owner(owner) {}

        QCoro::Task<bool> hasPermission() override {
            const bool granted = m_owner.microphone;
            co_return granted;
        }
        QCoro::Task<void> start(QString path, platform::AudioRecordingSettings settings) override {
            // Thrown before anything is noted, so a refused start leaves `started` and `running`
            // as they were.
            if (m_owner.startError) throw platform::AudioRecordingError(*m_owner.startError);
            m_owner.started << path;
            m_owner.lastSettings = settings;
            m_owner.running = true;
            m_path = path;
            co_return;
        }
        QCoro::Task<std::optional<QString>> stop() override {
            ++m_owner.stops;
            // A stop without a running recording, for example after `cancel`, is still counted but
            // writes no file and reports no path.
            if (!m_owner.running) co_return std::nullopt;
            // Lowered before the possible failures below, so a stop that throws has ended the
            // recording too.
            m_owner.running = false;
            if (m_owner.stopError) throw platform::AudioRecordingError(*m_owner.stopError);
            QFile file(m_path);
            // Opening this way empties an existing file. A short write counts as a failure, like a
            // file that cannot be opened.
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(m_owner.recordedBytes) != m_owner.recordedBytes.size())
                throw platform::AudioRecordingError("cannot write the fake recording");
            const std::optional<QString> path = m_path;
            co_return path;
        }
        QCoro::Task<void> cancel() override {
            ++m_owner.cancels;
            m_owner.running = false;
            co_return;
        }
        void dispose() override {
            ++m_owner.disposals;
            m_owner.running = false;
        }

    private:
        FakeAudioRecording& m_owner;
        QString m_path;
    };
};

}  // namespace veltro::test
