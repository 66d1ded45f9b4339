#pragma once

#include "features/media/video/video_renderer.h"
#include "platform/media_player.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace veltro {

// One view's playing video: the engine's player and the renderer its frames go to, with the
// player's events as signals. The player is released with this object, before the renderer it
// draws into.
class PlayingVideo : public QObject {
    Q_OBJECT
public:
    // Throws platform::MediaPlayerError when `engine` is null or has no engine.
    explicit PlayingVideo(platform::MediaPlayer* engine, QObject* parent = nullptr);
    ~PlayingVideo() override;

    VideoRenderer* renderer() { return &m_renderer; }
    platform::VideoPlayer& player() { return *m_player; }

    QCoro::Task<void> open(QString source, bool play) {
        return m_player->open(std::move(source), play);
    }

signals:
    void videoWidthChanged(int width);
    void playingChanged(bool playing);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void failed(const QString& error);

private:
    VideoRenderer m_renderer;
    std::unique_ptr<platform::VideoPlayer> m_player;
};

}  // namespace veltro
