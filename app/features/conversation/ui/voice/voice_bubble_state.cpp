/*
 * Plays a voice message and gives the bubble its progress, time and busy state. A tap enters
 * toggle(), which pauses, resumes or starts a detached load; the load creates the player on first
 * use, gets the signed address, sets the source and resumes. From then on the player's handlers
 * drive the state: they write m_position, m_duration and m_playing and emit `changed`, and the
 * getters derive what is shown from these. m_loading spans the whole load and blocks further taps.
 */
#include "features/conversation/ui/voice/voice_bubble_state.h"

#include "core/async/owner_guard.h"
#include "core/async/settled_value.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/media/media_providers.h"
#include "platform/audio_playback.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <algorithm>

namespace veltro {

namespace {
const QString kFailed = QStringLiteral("Не удалось воспроизвести голосовое сообщение");
// A repeated lookup is bounded on its own; the REST client's time-outs end it sooner.
constexpr std::chrono::seconds kLookupWait{60};
}  // namespace

VoiceBubbleState::VoiceBubbleState(QObject* parent) : VoiceBubbleState(Services{}, parent) {}

VoiceBubbleState::VoiceBubbleState(Services services, QObject* parent)
    : QObject(parent), m_services(services) {}

// The player goes with the view, stopping a playback in progress.
VoiceBubbleState::~VoiceBubbleState() = default;

// Only what the caller left empty is filled in. The playback service isn't looked up here but in
// ensurePlayer(), at the first play.
void VoiceBubbleState::classBegin() {
    if (!m_services.media) m_services.media = MediaProviders::forObject(this);
    if (!m_services.messages) {
        if (ScreenServices* screens = ScreenServices::forObject(this))
            m_services.messages = screens->messages();
    }
}

void VoiceBubbleState::setMessage(const MessageRecord& message) {
    m_message = message;
    emit changed();
}

// A missing or negative duration counts as 0, which the other getters take as "unknown".
qint64 VoiceBubbleState::messageDuration() const {
    const Message& message = m_message.message();
    return message.media && message.media->durationMs
               ? std::max<qint64>(0, *message.media->durationMs)
               : 0;
}

bool VoiceBubbleState::busy() const {
    return m_loading || m_message.message().status == MessageStatus::pending;
}

// The length reported by the player wins over the one sent with the message, once it is at least 1
// ms.
qint64 VoiceBubbleState::total() const {
    return m_duration >= 1 ? m_duration : messageDuration();
}

// An unknown length gives 0 rather than a division by zero. The clamp covers a position beyond the
// length: 5200 of 5000 ms is 1.0.
double VoiceBubbleState::progress() const {
    const qint64 length = total();
    if (length < 1) return 0;
    return std::clamp(double(m_position) / double(length), 0.0, 1.0);
}

// Shows the elapsed time while playing or paused midway, and the full length at rest.
QString VoiceBubbleState::timeText() const {
    return formatDuration(m_playing || m_position > 0 ? m_position : total());
}

// Part seconds are cut off, so an elapsed time doesn't run ahead: 7999 ms reads "0:07" and 61500
// ms "1:01". Negative input reads "0:00".
QString VoiceBubbleState::formatDuration(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Creates the player once and keeps it for later plays. Failure is an exception, not `false`, so
// after a normal return m_player is set.
bool VoiceBubbleState::ensurePlayer() {
    if (m_player) return true;
    platform::AudioPlayback* playback = m_services.playback;
    if (!playback && m_services.media) playback = m_services.media->audioPlayback();
    if (!playback) throw platform::AudioPlaybackError("no audio playback");
    m_player = playback->createPlayer();
    m_player->setReleaseMode(platform::AudioReleaseMode::stop);
    // The handlers capture `this`, so the player must not outlive this object.
    m_player->setHandlers({
        .position =
            [this](std::chrono::milliseconds at) {
                m_position = at.count();
                emit changed();
            },
        .duration =
            [this](std::chrono::milliseconds length) {
                // A length of zero or less is dropped, so total() keeps the last good value or the
                // message's own.
                if (length.count() <= 0) return;
                m_duration = length.count();
                emit changed();
            },
        .completed =
            [this] {
                m_playing = false;
                // Back at 0, the next tap starts from the beginning instead of resuming, and the
                // time shows the full length again.
                m_position = 0;
                emit changed();
            },
        .playingChanged =
            [this](bool playing) {
                m_playing = playing;
                emit changed();
            },
    });
    return true;
}

// The order of the checks matters: a load under way swallows the tap before the player is asked
// anything, and only a tap that can neither pause nor resume loads the recording.
void VoiceBubbleState::toggle() {
    const Message& message = m_message.message();
    // A recording still on its way has nothing to play yet.
    if (!message.media || !message.media->attachmentId || message.media->attachmentId->isEmpty())
        return;
    if (m_loading) return;
    if (m_player && m_playing) {
        m_player->pause();
        return;
    }
    // Resuming needs a position strictly inside the recording: 3000 of 5000 ms resumes, 5000 of
    // 5000 starts over. With an unknown length total() is 0, so that starts over too.
    if (m_player && m_position > 0 && m_position < total()) {
        m_player->resume();
        return;
    }
    startDetached(playFromStart(*message.media->attachmentId));
}

QCoro::Task<void> VoiceBubbleState::playFromStart(QString attachmentId) {
    const OwnerGuard guard(this);
    m_loading = true;
    emit changed();
    // Where the start was when it failed: a C++ exception carries no stack of its own.
    const char* step = "creating the player";
    try {
        // Inside the try block, so that a missing playback service reaches the user as the same
        // message as a failed load.
        ensurePlayer();
        if (!m_services.media) throw std::runtime_error("no media services");
        step = "reading the signed address";
        const std::shared_ptr<MediaProviders::UrlsValue> urlsValue =
            m_services.media->mediaUrls(attachmentId);
        // A lookup that failed before is asked again, not answered from the failure; the value
        // keeps the old error until the new answer comes.
        if (urlsValue->hasError()) {
            m_services.media->invalidateMediaUrls(attachmentId);
            // Checked again because invalidating may already have cleared the error; waiting then
            // for a change that has passed could last the full kLookupWait. The wait's result
            // isn't used: after a time-out the code goes on with whatever the value holds.
            if (urlsValue->hasError())
                co_await qCoro(urlsValue.get(), &AsyncState::changed, kLookupWait);
            if (guard.gone()) co_return;
        }
        const MediaUrls urls = co_await settledValue(urlsValue);
        // Each wait is followed by this check, because m_player and the other members are gone if
        // the bubble was destroyed meanwhile.
        if (guard.gone()) co_return;
        step = "loading the recording";
        co_await m_player->setSourceUrl(urls.url);
        if (guard.gone()) co_return;
        step = "starting the playback";
        // m_playing isn't set here: it follows from the player's playingChanged handler.
        m_player->resume();
    } catch (const std::exception& error) {
        // The exception may come out of a wait during which the bubble was destroyed, so the
        // members are read only after this check.
        if (!guard.gone()) {
            qCDebug(lcMedia).noquote()
                << QStringLiteral("voice playback failed: ") + QString::fromUtf8(error.what()) +
                       QStringLiteral("\n  while ") + QString::fromLatin1(step);
            if (m_services.messages) m_services.messages->show(kFailed);
        }
    }
    // Success and failure meet here. The early returns above happen only when the bubble is gone,
    // so they leave no living bubble stuck in the loading state.
    if (guard.gone()) co_return;
    m_loading = false;
    emit changed();
}

}  // namespace veltro
