#pragma once

#include "platform/media_player.h"
#include "platform/video_output.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <chrono>

namespace veltro::test {

class FakeMediaPlayer;

// A playing video that plays nothing: it records what it is asked and reports what the test
// makes it report, as the engine would on the player's thread.
class FakeVideoPlayer final : public platform::VideoPlayer {
public:
    explicit FakeVideoPlayer(FakeMediaPlayer& owner);
    ~FakeVideoPlayer() override;

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }
    void setFrameSink(platform::VideoFrameSink* frames) override { sink = frames; }
    void setLoopEndlessly(bool value) override { endless = value; }
    void setVolume(int value) override { volume = value; }
    QCoro::Task<void> open(QString source, bool play) override;
    void play() override { ++plays; }
    void pause() override { ++pauses; }
    void seek(std::chrono::milliseconds to) override { seeks.push_back(to.count()); }

    void reportWidth(int width) {
        if (m_handlers.videoWidth) m_handlers.videoWidth(width);
    }
    void reportPlaying(bool playing) {
        if (m_handlers.playingChanged) m_handlers.playingChanged(playing);
    }
    void reportPosition(std::chrono::milliseconds at) {
        if (m_handlers.position) m_handlers.position(at);
    }
    void reportDuration(std::chrono::milliseconds length) {
        if (m_handlers.duration) m_handlers.duration(length);
    }
    void reportFailure(const QString& why) {
        if (m_handlers.failed) m_handlers.failed(why);
    }
    // A frame of `size` in one colour to the sink, as the engine's render thread would.
    void showFrame(QSize size, QColor colour) {
        if (!sink) return;
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(colour);
        sink->present(frame);
    }

    platform::VideoFrameSink* sink = nullptr;
    bool endless = false;
    int volume = 100;
    QString openedSource;
    bool openedPlaying = false;
    int plays = 0;
    int pauses = 0;
    std::vector<qint64> seeks;

private:
    FakeMediaPlayer& m_owner;
    Handlers m_handlers;
};

// A media player whose playing players the test drives; it knows the one player alive at a
// time. Stills are not taken (the base's refusal).
class FakeMediaPlayer final : public platform::MediaPlayer {
public:
    std::unique_ptr<platform::VideoPlayer> createPlayer() override {
        if (noEngine) throw platform::MediaPlayerError("no media engine");
        ++playersMade;
        return std::make_unique<FakeVideoPlayer>(*this);
    }

    FakeVideoPlayer* player = nullptr;  // the live player, null when none
    int playersMade = 0;
    bool noEngine = false;       // every player fails to be made
    bool refuseSources = false;  // every source fails to open
};

inline FakeVideoPlayer::FakeVideoPlayer(FakeMediaPlayer& owner) : m_owner(owner) {
    m_owner.player = this;
}

inline FakeVideoPlayer::~FakeVideoPlayer() {
    if (m_owner.player == this) m_owner.player = nullptr;
}

inline QCoro::Task<void> FakeVideoPlayer::open(QString source, bool play) {
    if (m_owner.refuseSources) throw platform::MediaPlayerError("media engine: source refused");
    openedSource = source;
    openedPlaying = play;
    co_return;
}

}  // namespace veltro::test
