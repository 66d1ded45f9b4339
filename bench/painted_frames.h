#pragma once
// What a window painted: waiting for the frame that shows a state, and reading the items that
// were on screen in it. The software render loop renders on the GUI thread, so the items' state
// right after a frame is swapped is the state that frame painted.

#include <QList>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace veltro::bench {

// Runs the event loop until a frame is swapped after which `shows` holds; false after
// `timeoutMs`. Only painted frames count: a state that no frame showed is never seen.
bool waitForPaintedFrame(QQuickWindow& window, const std::function<bool()>& shows, int timeoutMs);
// Asks for a frame and waits until it is swapped (for a screen whose change paints nothing).
bool paintNextFrame(QQuickWindow& window, int timeoutMs);

// The items with `key` as object name that are on screen (visible, and inside the window and
// every clipping parent), top to bottom.
QList<QQuickItem*> itemsOnScreen(QQuickWindow& window, const QString& key);
// The first item under `root` (itself included) for which `accept` holds, or null.
QQuickItem* findItemUnder(QQuickItem* root, const std::function<bool(QQuickItem*)>& accept);
// Whether a visible item under `root` shows a text that contains `text`: its own `text`, or that
// of a visible part it paints itself (a child object with `text` and `visible` that is no item,
// such as a chat tile's marks).
bool showsText(QQuickItem* root, const QString& text);

}  // namespace veltro::bench
