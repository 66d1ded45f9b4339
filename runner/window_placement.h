#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWindow;

namespace veltro::runner {

struct WindowPlacement {
    QPoint framePosition;  // the top-left corner of the frame, title bar included
    QSize size;            // of the content, without the frame
};

// The frame's corner `origin` away from the top-left of the screen's available area (the screen
// less its panels and docks), the content shrunk where frame and content would reach past it.
WindowPlacement placeWithin(const QRect& available, QPoint origin, QSize size,
                            const QMargins& frame);

// Places the window within its screen's available area before it is first shown, and once more
// when it is first exposed, should the frame the window manager drew around it then reach past
// the area.
void placeMainWindow(QWindow& window, QPoint origin, QSize size);

}  // namespace veltro::runner
