#pragma once

#include "platform/media_player.h"

#include <QString>
#include <QThreadPool>

namespace veltro::plugins {

struct MpvMediaPlayerSettings {
    QString libraryName = QStringLiteral("libmpv.so.2");
    int workers = 2;  // videos read at the same time
};

// The media engine (libmpv) behind the media player interface. The library is opened on the
// first call and kept; each call makes its own player on a worker thread, renders through the
// engine's software render API and destroys the player before it answers. The engine reads no
// configuration file, runs no script and no stream extractor, and opens only local files and
// http(s) addresses.
class MpvMediaPlayer final : public platform::MediaPlayer {
public:
    explicit MpvMediaPlayer(MpvMediaPlayerSettings settings = {});
    ~MpvMediaPlayer() override;

    QCoro::Task<platform::VideoStill> videoStill(QString source,
                                                 platform::VideoStillSettings settings = {}) override;

    // Whether the engine may be handed `source`: an absolute local path or an http(s) address.
    static bool isAllowedSource(const QString& source);

private:
    MpvMediaPlayerSettings m_settings;
    QThreadPool m_workers;
};

}  // namespace veltro::plugins
