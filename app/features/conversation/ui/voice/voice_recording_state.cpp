/*
 * Takes a voice message from the microphone to the send queue in three detached coroutines: start,
 * send and discard. The button methods test m_recording and m_busy and set m_busy before
 * launching, so one coroutine at a time drives the recorder. Each coroutine copies the services it
 * needs before its first suspension and asks an OwnerGuard after it whether the object still
 * exists, because the screen can close in between. The ticker and the elapsed count serve only the
 * display; the length that is sent comes from the recorder.
 */
#include "features/conversation/ui/voice/voice_recording_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/data/date_time.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/voice/voice_bubble_state.h"
#include "features/media/media_providers.h"
#include "features/media/media_storage.h"
#include "features/media/voice/voice_recorder.h"

#include <stdexcept>

namespace veltro {

namespace {

void logFailure(const QString& what, const QString& error) {
    qCDebug(lcScreens).noquote() << QStringLiteral("voice message: %1 failed: %2").arg(what, error);
}

// The engine's services: a recorder of this screen's own, the shared media folder, and the
// synchronisation service of whoever is signed in when the message is queued.
VoiceMessageServices engineServices(MediaProviders* media, ChatsProviders* providers) {
    VoiceMessageServices services;
    services.recorder = std::make_shared<VoiceRecorder>(media ? media->audioRecording() : nullptr);
    services.storage = media ? media->mediaStorage() : nullptr;
    QPointer<ChatsProviders> held(providers);
    // The providers are held weakly and the session is looked up on each call, so a message
    // recorded after a change of user goes to the service current at that moment. Providers
    // already destroyed end in the same error as nobody signed in.
    services.sendVoice = [held](QString chatId, QString path, qint64 durationMs, qint64 sizeBytes,
                                std::optional<qint64> replyToSeq) -> QCoro::Task<> {
        // This shared pointer lives in the coroutine's frame and keeps the service alive until the
        // awaited send has ended.
        std::shared_ptr<SyncService> sync = held ? held->syncService() : nullptr;
        if (!sync) throw std::runtime_error("voice message: nobody signed in");
        co_await sync->sendVoice(std::move(chatId), std::move(path), durationMs, sizeBytes,
                                 replyToSeq);
    };
    return services;
}

}  // namespace

VoiceRecordingState::VoiceRecordingState(ScreenServices* services, ChatsProviders* chats,
                                         VoiceMessageServices voiceServices,
                                         VoiceRecordingSettings settings, QObject* parent)
    : ChatsStateBase(services, chats, parent),
      m_services(std::move(voiceServices)),
      m_settings(settings) {
    m_recordTicker.setInterval(m_settings.tick);
    connect(&m_recordTicker, &QTimer::timeout, this, &VoiceRecordingState::tick);
}

VoiceRecordingState::~VoiceRecordingState() {
    m_recordTicker.stop();
    if (m_services.recorder) m_services.recorder->dispose();
}

void VoiceRecordingState::classBegin() {
    ChatsStateBase::classBegin();
    // The recorder alone decides: services handed to the constructor stay when they contain one,
    // otherwise the whole set is replaced, storage and sendVoice included.
    if (!m_services.recorder) m_services = engineServices(MediaProviders::forObject(this), chats());
}

// The first non-empty id sticks; later calls change nothing and emit nothing.
void VoiceRecordingState::setChatId(const QString& chatId) {
    // One state per screen, and one screen per chat.
    if (!m_chatId.isEmpty() || chatId.isEmpty()) return;
    m_chatId = chatId;
    emit chatIdChanged();
}

void VoiceRecordingState::setComposer(ComposerState* composer) {
    if (composer == m_composer) return;
    m_composer = composer;
    emit composerChanged();
}

// Shares the bubble's format, so the bar and the sent message show time alike: 65 becomes 65000 ms
// and reads "1:05". Widening before the multiplication keeps large counts from overflowing int.
QString VoiceRecordingState::formatElapsed(int seconds) {
    return VoiceBubbleState::formatDuration(qint64(seconds) * 1000);
}

void VoiceRecordingState::setRecording(bool recording) {
    if (recording == m_recording) return;
    m_recording = recording;
    emit recordingChanged();
}

// Counts ticks instead of reading a clock, so the shown time is in seconds only while the tick
// setting is one second; at 500 ms it would run twice as fast.
void VoiceRecordingState::tick() {
    ++m_recordElapsed;
    emit recordElapsedChanged();
}

void VoiceRecordingState::startVoice() {
    if (m_recording || m_busy || !m_services.recorder) return;
    // Set before the coroutine runs, so a second press while the recorder is still starting is
    // ignored.
    m_busy = true;
    startDetached(runStart());
}

// A recorder that fails with an error, rather than refusing, leaves the composer as it was and
// says nothing: the error is written to the debug log.
QCoro::Task<> VoiceRecordingState::runStart() {
    const OwnerGuard screen(this);
    const std::shared_ptr<VoiceRecorder> recorder = m_services.recorder;
    bool started = false;
    bool failed = false;
    try {
        started = co_await recorder->start();
    } catch (...) {
        logFailure(QStringLiteral("start"), describeException(std::current_exception()));
        failed = true;
    }
    // Nothing below may touch a member unless the object survived the wait.
    if (screen.gone()) co_return;
    m_busy = false;
    if (failed) co_return;
    if (!started) {
        showMessage(QStringLiteral("Нет доступа к микрофону"));
        co_return;
    }
    // A desktop has no haptic feedback to give here.
    m_recordElapsed = 0;
    // The count is back at zero before the recording flag rises, so a bar that appears on
    // recordingChanged does not show the previous recording's time.
    emit recordElapsedChanged();
    setRecording(true);
    m_recordTicker.start();
}

void VoiceRecordingState::stopAndSendVoice() {
    if (!m_recording || m_busy) return;
    m_busy = true;
    // Writing the file and queueing the message fail without a word to the user: the error goes
    // to the handler of uncaught errors.
    startDetached(runStopAndSend());
}

QCoro::Task<> VoiceRecordingState::runStopAndSend() {
    const OwnerGuard screen(this);
    m_recordTicker.stop();
    const std::shared_ptr<VoiceRecorder> recorder = m_services.recorder;
    const std::shared_ptr<MediaStorage> storage = m_services.storage;
    // A coroutine lambda keeps its captures in the function object, so this copy has to last until
    // the await on it ends, even if the screen and its services go first.
    const auto sendVoice = m_services.sendVoice;
    const QString chatId = m_chatId;
    const qint64 shortest = m_settings.shortestSentMs;
    std::optional<VoiceRecording> recorded;
    std::exception_ptr failure;
    try {
        recorded = co_await recorder->stop();
    } catch (...) {
        // The error is kept rather than thrown on, so that the flags are reset first; it is
        // rethrown right after.
        failure = std::current_exception();
    }
    // The input row comes back whatever the recorder answered.
    if (!screen.gone()) {
        m_busy = false;
        setRecording(false);
    }
    if (failure) std::rethrow_exception(failure);
    // With the default limit, 499 ms is dropped and 500 ms is sent. No recording at all ends here
    // as well, without an error.
    if (!recorded || recorded->durationMs < shortest) co_return;
    if (!storage || !sendVoice)
        throw std::runtime_error("voice message: no media folder or no sync service");

    const QString name = QStringLiteral("voice_%1.m4a").arg(DateTime::now().micros());
    const QString path = co_await storage->write(name, recorded->bytes);
    std::optional<qint64> replyToSeq;
    // Taken only once the file is written, so a failed write leaves the reply target with the
    // composer. If the screen has closed meanwhile, the message is still sent, but as no reply.
    if (!screen.gone() && m_composer) replyToSeq = m_composer->takeReplyTarget();
    co_await sendVoice(chatId, path, recorded->durationMs, recorded->bytes.size(), replyToSeq);
    if (!screen.gone()) emit sentToBottom();
}

void VoiceRecordingState::cancelVoice() {
    if (!m_recording || m_busy) return;
    m_busy = true;
    startDetached(runCancel(),
                  [](const QString& error) { logFailure(QStringLiteral("cancel"), error); });
}

// The bar stays until the recorder has finished discarding, and m_busy keeps its buttons inactive
// for that time.
QCoro::Task<> VoiceRecordingState::runCancel() {
    const OwnerGuard screen(this);
    m_recordTicker.stop();
    const std::shared_ptr<VoiceRecorder> recorder = m_services.recorder;
    co_await recorder->cancel();
    if (screen.gone()) co_return;
    m_busy = false;
    setRecording(false);
}

}  // namespace veltro
