/*
 * Fits a window, its frame included, into the free area of its screen. placeWithin is plain
 * arithmetic on rectangles; placeMainWindow runs it at once, through FramedPlacement, with the
 * margins known before the window is shown. FramedPlacement then waits as an event filter for the
 * first exposure, repeats the calculation if the frame sticks out, and removes itself.
 */
#include "window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace veltro::runner {

WindowPlacement placeWithin(const QRect& available, QPoint origin, QSize size,
                            const QMargins& frame) {
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // On an area smaller than the offset itself the frame starts at its corner.
    const QPoint offset(
        std::clamp(origin.x(), 0, std::max(0, available.width() - frameSize.width() - 1)),
        std::clamp(origin.y(), 0, std::max(0, available.height() - frameSize.height() - 1)));
    // The offset stops one pixel short, so room stays positive unless the frame alone fills the
    // area. With area 1024 x 768, frame 8 x 34, origin 10,10 and size 1280 x 720, room is 1006 x
    // 724 and the content becomes 1006 x 720.
    const QSize room = available.size() - QSize(offset.x(), offset.y()) - frameSize;
    return {available.topLeft() + offset,
            QSize(std::clamp(size.width(), 1, std::max(1, room.width())),
                  std::clamp(size.height(), 1, std::max(1, room.height())))};
}

namespace {
// Places the window on its first exposure once more, should the frame then known (the window
// manager draws it) reach past the available area.
class FramedPlacement : public QObject {
public:
    FramedPlacement(QWindow& window, QPoint origin, QSize size)
        : QObject(&window), m_window(window), m_origin(origin), m_size(size) {
        window.installEventFilter(this);
    }
    void place() {
        const QScreen* screen = m_window.screen();
        if (!screen) return;
        // Works from the requested origin and size each time, not from the earlier result, so a
        // second pass does not shrink the window twice.
        const WindowPlacement placement =
            placeWithin(screen->availableGeometry(), m_origin, m_size, m_window.frameMargins());
        m_window.resize(placement.size);
        m_window.setFramePosition(placement.framePosition);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Expose && m_window.isExposed()) {
            const QScreen* screen = m_window.screen();
            if (screen && !screen->availableGeometry().contains(m_window.frameGeometry())) place();
            // Deferred, because this object is still running its own filter here.
            deleteLater();
            m_window.removeEventFilter(this);
        }
        return false;
    }

private:
    QWindow& m_window;
    QPoint m_origin;
    QSize m_size;
};
}  // namespace

void placeMainWindow(QWindow& window, QPoint origin, QSize size) {
    (new FramedPlacement(window, origin, size))->place();
}

}  // namespace veltro::runner
