#pragma once

class QImage;

namespace veltro::platform {

// Video output of the media player into the screens.
// Its operations are declared with the feature that first calls them.
class VideoOutput {
public:
    static constexpr const char* registrationName = "video_output";
    virtual ~VideoOutput() = default;
};

// Where decoded video frames go: one view of a screen. Frames come from the media's own
// threads, so both operations are thread-safe.
class VideoFrameSink {
public:
    virtual ~VideoFrameSink() = default;

    // The width in device pixels at which the view shows its frames; the frames are scaled to
    // it, keeping their aspect, before they are handed over. 0: at the stream's own size.
    virtual int shownWidth() const = 0;
    // A frame in QImage::Format_RGB32.
    virtual void present(const QImage& frame) = 0;
};

}  // namespace veltro::platform
