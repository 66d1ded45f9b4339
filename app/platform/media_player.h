#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace veltro::platform {

class VideoFrameSink;

// What the media engine could not do: its library is missing or broken, or it could not open or
// render the source in time. Each media view fails on its own; nothing else is affected.
class MediaPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A video's first frame as JPEG bytes, and what the player reported of the video; each part is
// absent when the player gave none.
struct VideoStill {
    std::optional<QByteArray> posterJpeg;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<qint64> durationMs;
};

struct VideoStillSettings {
    std::chrono::milliseconds firstFrameTimeout{6000};
    std::chrono::milliseconds seekTo{200};
    std::chrono::milliseconds settleAfterSeek{250};
};

// One playing video with its sound. Its handlers are called on the thread that made it;
// destroying it stops the playback and releases the engine's player. Settings made before
// open() apply from the start.
class VideoPlayer {
public:
    struct Handlers {
        std::function<void(int width)>
            videoWidth;  // the decoded video's width, 0 before it is known
        std::function<void(bool playing)> playingChanged;
        std::function<void(std::chrono::milliseconds)> position;
        std::function<void(std::chrono::milliseconds)> duration;
        std::function<void(const QString& error)> failed;  // the source could not be played
    };

    virtual ~VideoPlayer() = default;

    virtual void setHandlers(Handlers handlers) = 0;
    // Where the frames go, at the width the sink asks for; it outlives the player. Null: none.
    virtual void setFrameSink(VideoFrameSink* sink) = 0;
    // The playlist (this one source) repeats without end.
    virtual void setLoopEndlessly(bool endless) = 0;
    // 0 (silent) to 100.
    virtual void setVolume(int volume) = 0;
    // Opens `source` (an absolute local path or an http(s) address), playing at once or paused.
    // Throws MediaPlayerError when the engine is missing or the source is refused; a source that
    // turns out unplayable later is reported through `failed`.
    virtual QCoro::Task<void> open(QString source, bool play) = 0;
    // Plays; at the end of a source that does not repeat, from its beginning again.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(std::chrono::milliseconds position) = 0;
};

// The media player's video libraries. The engine is loaded on first use, never at start-up.
class MediaPlayer {
public:
    static constexpr const char* registrationName = "media_player";
    virtual ~MediaPlayer() = default;

    // Opens `source` (an absolute local path or an http(s) address) without playing it, waits
    // for its first frame, seeks a little into it and takes the frame shown then. Throws
    // MediaPlayerError when the engine or the source fails, or the first frame does not come in
    // time. A host without a media engine fails every call.
    virtual QCoro::Task<VideoStill> videoStill(QString source, VideoStillSettings settings = {}) {
        (void)source;
        (void)settings;
        throw MediaPlayerError("no media engine");
        co_return VideoStill{};
    }

    // A new player with nothing open. A host without a media engine throws MediaPlayerError.
    virtual std::unique_ptr<VideoPlayer> createPlayer() {
        throw MediaPlayerError("no media engine");
    }
};

}  // namespace veltro::platform
