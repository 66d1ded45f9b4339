#pragma once

#include "platform/video_output.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QMutex>
#include <QObject>

#include <atomic>

namespace veltro {

// One video (a call's own camera or the peer's, a playing media file): the latest frame, whether
// a stream is shown at all, and the width its view shows it at. Frames arrive on the media's
// threads and are announced on the renderer's own.
class VideoRenderer : public QObject, public platform::VideoFrameSink {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by what feeds it: the call service, a media player's view")
    Q_PROPERTY(bool hasStream READ hasStream NOTIFY streamChanged)
public:
    using QObject::QObject;

    bool hasStream() const { return m_hasStream; }
    // A stream shows from now on; detaching forgets it and its last frame.
    void attach();
    void detach();

    QImage frame() const;
    // The view's width in device pixels; 0 while nothing shows the video.
    void setShownWidth(int width) { m_shownWidth.store(width); }

    int shownWidth() const override { return m_shownWidth.load(); }
    void present(const QImage& frame) override;

signals:
    void streamChanged();
    // A new frame is there to show (several frames in a row may come as one notice).
    void frameChanged();

private:
    void announce();

    mutable QMutex m_mutex;
    QImage m_frame;  // under m_mutex
    std::atomic<int> m_shownWidth{0};
    std::atomic<bool> m_announcing{false};
    bool m_hasStream = false;
};

}  // namespace veltro
