#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace veltro::platform {

// What the audio player could not do: no audio output, a refused address, a stream that could
// not be opened or decoded.
class AudioPlaybackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What happens at the end of a playback: "stop" keeps the loaded source, so that it can be
// started again from the beginning.
enum class AudioReleaseMode { stop };

// One audio player. Its handlers are called on the thread that made it; destroying it stops
// the playback and releases everything it holds.
class AudioPlayer {
public:
    struct Handlers {
        std::function<void(std::chrono::milliseconds)> position;
        std::function<void(std::chrono::milliseconds)> duration;
        std::function<void()> completed;
        std::function<void(bool playing)> playingChanged;
    };

    virtual ~AudioPlayer() = default;

    virtual void setHandlers(Handlers handlers) = 0;
    virtual void setReleaseMode(AudioReleaseMode mode) = 0;
    // Loads an http(s) address, ready to play from its beginning; throws AudioPlaybackError when
    // the address is refused or the stream cannot be opened.
    virtual QCoro::Task<void> setSourceUrl(QString url) = 0;
    // Starts the loaded source, or continues it where it was paused.
    virtual void resume() = 0;
    virtual void pause() = 0;
};

// Playback of voice messages.
class AudioPlayback {
public:
    static constexpr const char* registrationName = "audio_playback";
    virtual ~AudioPlayback() = default;

    // A new player with nothing loaded. A host without audio playback throws AudioPlaybackError.
    virtual std::unique_ptr<AudioPlayer> createPlayer() {
        throw AudioPlaybackError("no audio playback");
    }
};

}  // namespace veltro::platform
