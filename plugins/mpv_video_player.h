#pragma once

#include "platform/media_player.h"

#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

namespace veltro::plugins {

// A playing video on libmpv. The library is loaded and the engine's player made on a worker
// thread when the source is opened; the engine's events are handled on the thread that made
// this player, and its frames are drawn through the software render API on a thread of the
// player's own, at the width the frame sink asks for.
class MpvVideoPlayer final : public platform::VideoPlayer {
public:
    struct Setup {
        QString libraryName;
        QString audioOutput;  // "" for the engine's default
        QThreadPool* workers = nullptr;
    };

    explicit MpvVideoPlayer(Setup setup);
    ~MpvVideoPlayer() override;

    void setHandlers(Handlers handlers) override;
    void setFrameSink(platform::VideoFrameSink* sink) override;
    void setLoopEndlessly(bool endless) override;
    void setVolume(int volume) override;
    QCoro::Task<void> open(QString source, bool play) override;
    void play() override;
    void pause() override;
    void seek(std::chrono::milliseconds position) override;

    // What the engine reports of a numeric property now (its "volume", ...); none before the
    // source is open.
    std::optional<double> engineNumber(const char* name) const;

    struct Engine;

private:
    std::shared_ptr<Engine> m_engine;
};

}  // namespace veltro::plugins
