/*
 * Waits by running a nested event loop that either a frameSwapped handler or a timer ends, and
 * searches by walking the visual tree depth-first through childItems. paintNextFrame is the same
 * wait with a condition that holds at once, after asking for a frame. itemsOnScreen checks
 * visibility itself, while findItemUnder leaves that to its callback, so showsText tests it in the
 * callback it passes.
 */
#include "painted_frames.h"

#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace veltro::bench {

// Nothing here asks for a frame: if the caller's change schedules no repaint, call window.update()
// first, or the wait can run to its timeout even though the condition already holds.
bool waitForPaintedFrame(QQuickWindow& window, const std::function<bool()>& shows, int timeoutMs) {
    QEventLoop loop;
    bool shown = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!shown && shows()) {
            shown = true;
            loop.quit();
        }
    });
    // The loop is the timer's context object, so a timer still pending when a frame ends the wait
    // is dropped with the loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return shown;
}

bool paintNextFrame(QQuickWindow& window, int timeoutMs) {
    window.update();
    return waitForPaintedFrame(
        window, [] { return true; }, timeoutMs);
}

namespace {

// The part of `item` on screen, in window coordinates; empty when none is.
QRectF rectOnScreen(QQuickItem* item) {
    if (!item->isVisible() || item->opacity() <= 0) return {};
    QRectF rect = item->mapRectToScene(item->boundingRect());
    // Cut to the window first, then to each clipping ancestor: an item 60 high at y 780 in an 800
    // high window keeps 20.
    rect &= QRectF(QPointF(0, 0), item->window()->size());
    for (QQuickItem* parent = item->parentItem(); parent && !rect.isEmpty();
         parent = parent->parentItem()) {
        if (parent->clip()) rect &= parent->mapRectToScene(parent->boundingRect());
    }
    return rect;
}

void collect(QQuickItem* item, const QString& key, QList<QQuickItem*>& found) {
    if (!item->isVisible()) return;
    if (item->objectName() == key && !rectOnScreen(item).isEmpty()) found << item;
    for (QQuickItem* child : item->childItems()) collect(child, key, found);
}

}  // namespace

QList<QQuickItem*> itemsOnScreen(QQuickWindow& window, const QString& key) {
    QList<QQuickItem*> found;
    collect(window.contentItem(), key, found);
    // Items at the same height keep their tree order.
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF(0, 0)).y() < b->mapToScene(QPointF(0, 0)).y();
    });
    return found;
}

QQuickItem* findItemUnder(QQuickItem* root, const std::function<bool(QQuickItem*)>& accept) {
    if (!root) return nullptr;
    if (accept(root)) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItemUnder(child, accept)) return found;
    }
    return nullptr;
}

bool showsText(QQuickItem* root, const QString& text) {
    const auto hasText = [&text](QObject* object) {
        return object->metaObject()->indexOfProperty("text") >= 0 &&
               object->property("text").toString().contains(text);
    };
    // A part an item paints itself, kept as a child object that is no item.
    const auto drawsText = [&hasText](QQuickItem* item) {
        for (QObject* child : item->children()) {
            if (!qobject_cast<QQuickItem*>(child) && child->property("visible").toBool() &&
                hasText(child))
                return true;
        }
        return false;
    };
    return findItemUnder(root, [&](QQuickItem* item) {
               return item->isVisible() && (hasText(item) || drawsText(item));
           }) != nullptr;
}

}  // namespace veltro::bench
