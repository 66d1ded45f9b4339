/*
 * Plays a round video message from the first source it can find. classBegin() fills in the
 * services, then start() launches play() once as a detached coroutine, which settles on a source,
 * makes the player and opens it muted. The bubble becomes ready when the player reports a positive
 * video width, and until then toggleSound() does nothing. After each wait whose result it goes on
 * to use, play() checks that the bubble still exists.
 */
#include "features/conversation/ui/videonote/video_note_bubble_state.h"

#include "core/async/owner_guard.h"
#include "core/async/settled_value.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/local/media_local_paths.h"
#include "features/chats/providers/chats_providers.h"
#include "features/media/media_providers.h"
#include "features/media/media_url_cache.h"
#include "features/media/video/playing_video.h"

#include <QLoggingCategory>

#include <cmath>

namespace veltro {

VideoNoteBubbleState::VideoNoteBubbleState(QObject* parent)
    : VideoNoteBubbleState(Services{}, parent) {}

VideoNoteBubbleState::VideoNoteBubbleState(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

// Every subscription goes with the player.
VideoNoteBubbleState::~VideoNoteBubbleState() = default;

// The player and the address cache are taken from the engine only when both are absent, so a
// caller who passes just one of them doesn't get the other mixed in.
void VideoNoteBubbleState::classBegin() {
    if (!m_services.chats) m_services.chats = ChatsProviders::forObject(this);
    if (!m_services.mediaPlayer && !m_services.urls) {
        if (MediaProviders* media = MediaProviders::forObject(this)) {
            m_services.mediaPlayer = media->mediaPlayer();
            m_services.urls = media->mediaUrlCache();
        }
    }
}

void VideoNoteBubbleState::setMessage(const MessageRecord& message) {
    m_message = message;
    emit messageChanged();
}

bool VideoNoteBubbleState::pending() const {
    return m_message.message().status == MessageStatus::pending;
}

// A missing, zero or negative duration gives the empty string.
QString VideoNoteBubbleState::durationText() const {
    const Message& message = m_message.message();
    const qint64 ms = message.media && message.media->durationMs ? *message.media->durationMs : 0;
    return ms > 0 ? formatDuration(ms) : QString();
}

// Rounding comes before the split into minutes, so 59600 ms is 60 s and reads "1:00", never
// "0:60"; 7499 ms reads "0:07".
QString VideoNoteBubbleState::formatDuration(qint64 ms) {
    const qint64 seconds = std::llround(double(ms) / 1000.0);
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Null until play() has found a source; the `changed` signal sent there tells QML to read it
// again.
VideoRenderer* VideoNoteBubbleState::renderer() const {
    return m_video ? m_video->renderer() : nullptr;
}

void VideoNoteBubbleState::start() {
    if (m_started) return;
    // Set before the work starts and never cleared, so a failed start isn't tried again by this
    // object.
    m_started = true;
    startDetached(play(), [](const QString& error) {
        qCDebug(lcMedia) << "round video: not played:" << error;
    });
}

QCoro::Task<void> VideoNoteBubbleState::play() {
    const OwnerGuard guard(this);
    // What is needed of the message is copied into `attachmentId` and `key` before the first wait:
    // setMessage() may replace m_message meanwhile, so this reference mustn't be used after it.
    const Message& message = m_message.message();
    const std::optional<QString> attachmentId =
        message.media ? message.media->attachmentId : std::nullopt;
    const MediaPathsKey key{attachmentId, message.clientMsgId};
    QString source;
    if (m_services.chats) {
        const auto pathsValue = m_services.chats->localMediaPaths(key);
        const std::optional<MediaLocalPaths> paths = co_await settledValue(pathsValue);
        if (guard.gone()) co_return;
        if (paths && paths->localPath) source = *paths->localPath;
    }
    if (source.isEmpty()) {
        // With neither a local file nor an attachment to ask for, no player is made and renderer()
        // stays null.
        if (!attachmentId || attachmentId->isEmpty() || !m_services.urls) co_return;
        const MediaUrls urls = co_await m_services.urls->urls(*attachmentId);
        if (guard.gone()) co_return;
        source = urls.url;
    }
    m_video = std::make_unique<PlayingVideo>(m_services.mediaPlayer);
    connect(m_video.get(), &PlayingVideo::videoWidthChanged, this, [this](int width) {
        // Widths of zero or less don't count as a frame, and after the first positive one later
        // size changes are ignored.
        if (width <= 0 || m_ready) return;
        m_ready = true;
        emit changed();
    });
    // Looping and silence are set before open(), so the video starts without sound, in line with
    // m_muted being true at first.
    m_video->player().setLoopEndlessly(true);
    m_video->player().setVolume(0);
    // Announces the renderer before the video opens, so the view can attach to it in time for the
    // first frame.
    emit changed();
    co_await m_video->open(source, true);
}

// The volume is either 0 or 100, and play() is called on muting as well as on unmuting.
void VideoNoteBubbleState::toggleSound() {
    if (!m_ready || !m_video) return;
    m_muted = !m_muted;
    m_video->player().setVolume(m_muted ? 0 : 100);
    m_video->player().play();
    emit changed();
}

}  // namespace veltro
