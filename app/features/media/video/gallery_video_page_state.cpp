/*
 * Drives one video page of a gallery: it waits until the QML object is complete and its paths are
 * ready, then creates a player and opens the local file or, without one, the attachment's signed
 * address. The player's signals update the playing state, position and duration, and `changed`
 * tells the view. Play, pause and seek go the other way, straight to the player. Opening runs as a
 * detached coroutine, which may outlive the page and so checks for it after each wait.
 */
#include "features/media/video/gallery_video_page_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "features/media/media_providers.h"
#include "features/media/media_url_cache.h"
#include "features/media/video/playing_video.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace veltro {

namespace {
const QString kNoSource = QStringLiteral("Нет источника видео");
const QString kCannotOpen = QStringLiteral("Не удалось открыть видео");
}  // namespace

GalleryVideoPageState::GalleryVideoPageState(QObject* parent)
    : GalleryVideoPageState(Services{}, parent) {}

GalleryVideoPageState::GalleryVideoPageState(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

// Defined here, where `PlayingVideo` is a complete type, as deleting `m_video` needs.
GalleryVideoPageState::~GalleryVideoPageState() = default;

void GalleryVideoPageState::classBegin() {
    // Services given to the constructor are kept; only a page created without them looks them up.
    if (m_services.mediaPlayer || m_services.urls) return;
    if (MediaProviders* media = MediaProviders::forObject(this)) {
        m_services = {media->mediaPlayer(), media->mediaUrlCache()};
    }
}

void GalleryVideoPageState::componentComplete() {
    m_complete = true;
    // QML sets the initial properties before this call, so a start from a setter alone could miss
    // a path not yet assigned.
    startOnce();
}

void GalleryVideoPageState::setPathsReady(bool ready) {
    if (ready == m_pathsReady) return;
    m_pathsReady = ready;
    emit inputsChanged();
    startOnce();
}

void GalleryVideoPageState::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    emit inputsChanged();
    // Until the video is open only the flag changes; `openSource` reads it when it opens the
    // source.
    if (!m_video || !m_ready) return;
    if (active) {
        m_video->player().play();
    } else {
        m_video->player().pause();
    }
}

double GalleryVideoPageState::progress() const {
    // The duration is zero until the player tells it, and dividing by it must wait.
    if (m_duration < 1) return 0;
    return std::clamp(double(m_position) / double(m_duration), 0.0, 1.0);
}

VideoRenderer* GalleryVideoPageState::renderer() const {
    return m_video ? m_video->renderer() : nullptr;
}

void GalleryVideoPageState::togglePlay() {
    if (!m_video || !m_ready) return;
    if (m_playing) {
        m_video->player().pause();
    } else {
        m_video->player().play();
    }
}

void GalleryVideoPageState::dragTo(double value) {
    // Moves only the shown position, so that the slider follows the finger; the player jumps in
    // `seek`. With 80000 ms, 0.25 shows 20000. A position reported by the player meanwhile
    // overwrites it.
    m_position = std::llround(double(m_duration) * std::clamp(value, 0.0, 1.0));
    emit changed();
}

void GalleryVideoPageState::seek(double value) {
    if (!m_video || m_duration < 1) return;
    const qint64 to = std::llround(double(m_duration) * std::clamp(value, 0.0, 1.0));
    m_video->player().seek(std::chrono::milliseconds(to));
}

QString GalleryVideoPageState::formatTime(qint64 ms) {
    // Negative times show as 00:00. 3725000 ms is 3725 s, shown as 1:02:05; 65000 ms has no hours
    // and is shown as 01:05.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}

void GalleryVideoPageState::startOnce() {
    // Called from both `componentComplete` and `setPathsReady`, as either may come last.
    // `m_started` is set before the work begins, so a later change of the paths' readiness does
    // not start a second player.
    if (m_started || !m_complete || !m_pathsReady) return;
    m_started = true;
    start();
}

void GalleryVideoPageState::fail() {
    // The view gets one general text; the actual reason goes only to the debug log.
    m_error = kCannotOpen;
    emit changed();
}

void GalleryVideoPageState::start() {
    if (m_localPath.isEmpty() && m_attachmentId.isEmpty()) {
        m_error = kNoSource;
        emit changed();
        return;
    }
    try {
        m_video = std::make_unique<PlayingVideo>(m_services.mediaPlayer);
    } catch (const std::exception& error) {
        qCDebug(lcMedia) << "gallery video: no player:" << error.what();
        fail();
        return;
    }
    // Connected before the source is opened, so that no early duration or failure is missed.
    connect(m_video.get(), &PlayingVideo::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        emit changed();
    });
    connect(m_video.get(), &PlayingVideo::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        emit changed();
    });
    connect(m_video.get(), &PlayingVideo::durationChanged, this, [this](qint64 ms) {
        m_duration = ms;
        emit changed();
    });
    connect(m_video.get(), &PlayingVideo::failed, this, [this](const QString& why) {
        qCDebug(lcMedia) << "gallery video failed:" << why;
        fail();
    });
    emit changed();  // the renderer is there

    startDetached(openSource(m_localPath, m_attachmentId));
}

// The arguments are taken by value, as the coroutine's frame must keep them across its waits.
QCoro::Task<void> GalleryVideoPageState::openSource(QString localPath, QString attachmentId) {
    const OwnerGuard guard(this);
    // A copy of the pointer keeps the cache alive during the lookup even if the page is destroyed.
    const std::shared_ptr<MediaUrlCache> urls = m_services.urls;
    try {
        QString source = localPath;
        if (source.isEmpty()) {
            if (!urls) throw std::runtime_error("no signed addresses");
            const MediaUrls found = co_await urls->urls(attachmentId);
            source = found.url;
        }
        // The page may have been deleted during the lookup; no member may be touched before this
        // check.
        if (guard.gone()) co_return;
        co_await m_video->open(source, m_active);
        if (guard.gone()) co_return;
        m_ready = true;
        emit changed();
    } catch (const std::exception& error) {
        qCDebug(lcMedia) << "gallery video: cannot open:" << error.what();
        // The guard lives outside the `try`, so a failure that arrives after the page is gone is
        // logged and otherwise dropped.
        if (!guard.gone()) fail();
    }
}

}  // namespace veltro
