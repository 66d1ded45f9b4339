#pragma once

#include "platform/media_player.h"

#include <QString>
#include <QThreadPool>

namespace veltro::plugins {

struct MpvMediaPlayerSettings {
    QString libraryName = QStringLiteral("libmpv.so.2");
    int workers = 2;      // videos read at the same time
    QString audioOutput;  // the playing players' audio output; "" for the engine's default
};

// The media engine (libmpv) behind the media player interface. The library is opened on the
// first still or the first opened source and kept. A still is taken by a player of its own on a
// worker thread, rendered through the engine's software render API and destroyed before the
// answer; a playing player (`MpvVideoPlayer`) lives as long as the view that holds it. The engine
// reads no configuration file, runs no script and no stream extractor, and opens only local files
// and http(s) addresses.
class MpvMediaPlayer final : public platform::MediaPlayer {
public:
    explicit MpvMediaPlayer(MpvMediaPlayerSettings settings = {});
    ~MpvMediaPlayer() override;

    QCoro::Task<platform::VideoStill> videoStill(
        QString source, platform::VideoStillSettings settings = {}) override;

    // Its players must not outlive it.
    std::unique_ptr<platform::VideoPlayer> createPlayer() override;

    // Whether the engine may be handed `source`: an absolute local path or an http(s) address.
    static bool isAllowedSource(const QString& source);

private:
    MpvMediaPlayerSettings m_settings;
    QThreadPool m_workers;
};

}  // namespace veltro::plugins
