#pragma once
// Where the time of a scroll's slowest frames goes, for VELTRO_BENCH_FRAMES=1: each frame split
// into the scroll step itself (the list's synchronous relayout: rows taken, rebound and laid
// out), the other events before the frame (answers of the store, the network and the picture
// decoders, timers) with the items' polish, the scene graph's synchronisation (nodes, painted
// pictures) and rendering. Read with the software render loop, where all of it runs on the GUI
// thread.

#include <QMetaObject>

#include <cstdint>
#include <vector>

class QQuickWindow;

namespace veltro::bench {

class FramePhases {
public:
    explicit FramePhases(QQuickWindow& window);
    ~FramePhases();
    FramePhases(const FramePhases&) = delete;
    FramePhases& operator=(const FramePhases&) = delete;

    // Around the scroll step that the next frame will show.
    void stepStarted();
    void stepEnded();
    // When a frame was swapped: closes it and opens the next.
    void frameSwapped();

    // One line per frame, the `count` slowest of the pass, in the order they came; then the
    // median and the longest few of the step, the synchronisation and the rendering.
    void printSlowest(int count) const;

private:
    struct Frame {
        std::int64_t begin = 0, stepBegin = 0, stepEnd = 0, animated = 0, syncBegin = 0,
                     syncEnd = 0, rendered = 0, swapped = 0;
    };
    std::vector<Frame> m_frames;
    std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace veltro::bench
