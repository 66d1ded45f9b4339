/*
 * Records one voice message at a time into a file and hands it back as bytes with its length.
 * start() asks for permission, picks a path and notes the time; stop() or cancel() ends that
 * recording and clears both. Each operation can be overtaken by dispose() while it is suspended,
 * so start() and stop() look at m_disposed again after waiting. The platform recorder is kept
 * between recordings and released through dispose().
 */
#include "features/media/voice/voice_recorder.h"

#include "core/async/run_on_worker.h"
#include "core/async/uncaught_error.h"
#include "core/data/date_time.h"
#include "core/logging/log_categories.h"
#include "features/media/media_storage.h"
#include "platform/audio_recording.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <utility>

namespace veltro {

namespace {

// The path is taken by value because the coroutine outlives the call expression; the blocking read
// itself runs on a worker.
QCoro::Task<QByteArray> readRecordingBytes(QString path) {
    auto read = [path] { return readWholeFile(path); };
    QByteArray bytes = co_await runOnWorker(std::move(read));
    co_return bytes;
}

}  // namespace

VoiceRecorder::VoiceRecorder(platform::AudioRecording* recording, VoiceRecorderSettings settings)
    : m_recording(recording), m_settings(std::move(settings)) {}

QString VoiceRecorder::folder() {
    if (!m_settings.folder.isEmpty()) return m_settings.folder;
    // Not the shared temporary folder itself: there every local user could read the recording
    // while it is made.
    if (!m_ownFolder) {
        m_ownFolder = std::make_unique<QTemporaryDir>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("veltro-voice-XXXXXX")));
    }
    if (!m_ownFolder->isValid()) {
        throw std::runtime_error(
            ("cannot make a folder for recordings: " + m_ownFolder->errorString()).toStdString());
    }
    return m_ownFolder->path();
}

VoiceRecorder::~VoiceRecorder() {
    dispose();
}

std::chrono::milliseconds VoiceRecorder::now() const {
    if (m_settings.clock) return m_settings.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::shared_ptr<platform::AudioRecorder> VoiceRecorder::recorder() {
    // After dispose() no new recorder is made, and without audio recording on the host the result
    // stays null, which start() answers with false.
    if (!m_recorder && m_recording && !m_disposed) m_recorder = m_recording->createRecorder();
    return m_recorder;
}

QCoro::Task<bool> VoiceRecorder::start() {
    const std::shared_ptr<platform::AudioRecorder> audio = recorder();
    if (!audio) co_return false;
    const bool granted = co_await audio->hasPermission();
    if (!granted || m_disposed) co_return false;
    const QString path =
        QDir(folder()).filePath(QStringLiteral("voice_%1.m4a").arg(DateTime::now().micros()));
    const platform::AudioRecordingSettings voiceSettings;
    co_await audio->start(path, voiceSettings);
    // dispose() may have run while the recorder was starting, so the recorder is disposed here too
    // and the recording is never noted as running.
    if (m_disposed) {
        audio->dispose();
        co_return false;
    }
    m_path = path;
    m_startedAt = now();
    co_return true;
}

QCoro::Task<std::optional<VoiceRecording>> VoiceRecorder::stop() {
    // Measured before the first wait, so the time the recorder needs to finish the file is not
    // counted: started at 10000 and stopped at 12500 gives 2500.
    const qint64 durationMs = m_startedAt ? (now() - *m_startedAt).count() : 0;
    m_startedAt.reset();
    // Taken out before suspending, so this call keeps its own path whatever happens to m_path
    // meanwhile.
    const QString remembered = std::exchange(m_path, QString());
    const std::shared_ptr<platform::AudioRecorder> audio = m_recorder;
    std::optional<QString> reported;
    if (audio) reported = co_await audio->stop();
    // Disposed meanwhile: the recording was discarded with the recorder.
    if (m_disposed) co_return std::nullopt;
    // The path the recorder reports wins; the one start() chose serves when it reports none.
    const QString path = reported.value_or(remembered);
    if (path.isEmpty()) co_return std::nullopt;
    VoiceRecording recording;
    recording.bytes = co_await readRecordingBytes(path);
    recording.durationMs = durationMs;
    // The copy the chat screen keeps is the one in the media folder.
    QFile::remove(path);
    co_return recording;
}

QCoro::Task<void> VoiceRecorder::cancel() {
    m_startedAt.reset();
    m_path.clear();
    const std::shared_ptr<platform::AudioRecorder> audio = m_recorder;
    if (!audio) co_return;
    try {
        co_await audio->cancel();
    } catch (...) {
        // Logged and swallowed, since cancel() promises its caller not to fail.
        qCDebug(lcMedia).noquote()
            << "voice recorder: cancel failed:" << describeException(std::current_exception());
    }
}

void VoiceRecorder::dispose() {
    // The destructor calls this as well, so a second call must do nothing.
    if (m_disposed) return;
    m_disposed = true;
    m_startedAt.reset();
    if (m_recorder) m_recorder->dispose();
}

}  // namespace veltro
