/*
 * Ties one engine player to the renderer that receives its frames, and re-emits the player's
 * callbacks as Qt signals, with times as plain millisecond counts.
 */
#include "features/media/video/playing_video.h"

namespace veltro {

PlayingVideo::PlayingVideo(platform::MediaPlayer* engine, QObject* parent) : QObject(parent) {
    if (!engine) throw platform::MediaPlayerError("no media engine");
    m_player = engine->createPlayer();
    m_player->setFrameSink(&m_renderer);
    m_player->setHandlers({
        .videoWidth = [this](int width) { emit videoWidthChanged(width); },
        .playingChanged = [this](bool playing) { emit playingChanged(playing); },
        .position = [this](std::chrono::milliseconds at) { emit positionChanged(at.count()); },
        .duration =
            [this](std::chrono::milliseconds length) { emit durationChanged(length.count()); },
        .failed = [this](const QString& error) { emit failed(error); },
    });
    m_renderer.attach();
}

PlayingVideo::~PlayingVideo() {
    // The player holds a pointer to m_renderer as its frame sink, so it is released before
    // detach() clears the last frame.
    m_player.reset();
    m_renderer.detach();
}

}  // namespace veltro
