#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace veltro::platform {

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
};

}  // namespace veltro::platform
