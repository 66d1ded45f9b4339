/*
 * Takes stills on its own thread pool and makes playing players that borrow the same pool. For a
 * still, the source is checked and the library loaded on the calling thread, then the blocking
 * read runs on a worker while the coroutine waits on a future.
 */
#include "mpv_media_player.h"

#include "mpv_library.h"
#include "mpv_video_player.h"
#include "mpv_video_still.h"

#include "platform/web_address.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QUrl>

#include <clocale>
#include <exception>
#include <memory>

namespace veltro::plugins {

MpvMediaPlayer::MpvMediaPlayer(MpvMediaPlayerSettings settings) : m_settings(std::move(settings)) {
    // A setting of 0 or less is raised to 1.
    m_workers.setMaxThreadCount(std::max(1, m_settings.workers));
}

MpvMediaPlayer::~MpvMediaPlayer() {
    // Blocks until the pool's jobs are done, including engine starts queued by players.
    m_workers.waitForDone();
}

std::unique_ptr<platform::VideoPlayer> MpvMediaPlayer::createPlayer() {
    return std::make_unique<MpvVideoPlayer>(
        MpvVideoPlayer::Setup{m_settings.libraryName, m_settings.audioOutput, &m_workers});
}

bool MpvMediaPlayer::isAllowedSource(const QString& source) {
    // A leading slash decides: a missing file or a directory is refused, not tried as an address.
    if (source.startsWith(QLatin1Char('/'))) return QFileInfo(source).isFile();
    return platform::isWebAddress(QUrl(source, QUrl::StrictMode));
}

QCoro::Task<platform::VideoStill> MpvMediaPlayer::videoStill(
    QString source, platform::VideoStillSettings settings) {
    if (!isAllowedSource(source)) throw platform::MediaPlayerError("media engine: source refused");
    const std::shared_ptr<const MpvLibrary> mpv = MpvLibrary::load(m_settings.libraryName);
    // The engine refuses to start under a locale that writes numbers differently.
    std::setlocale(LC_NUMERIC, "C");

    struct Outcome {
        platform::VideoStill still;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> answer = promise->future();
    m_workers.start([mpv, source, settings, promise, outcome] {
        try {
            outcome->still = readVideoStill(*mpv, source, settings);
        } catch (...) {
            // The exception must not leave the pool's thread, so it is carried over and rethrown
            // after the wait.
            outcome->error = std::current_exception();
        }
        // The outcome is written before this and read after the wait, so it needs no lock.
        promise->finish();
    });
    co_await answer;
    if (outcome->error) std::rethrow_exception(outcome->error);
    platform::VideoStill still = outcome->still;
    co_return still;
}

}  // namespace veltro::plugins
