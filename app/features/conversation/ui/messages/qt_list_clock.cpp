/*
 * Delivers delayed callbacks through single-shot timers kept by id, and after-frame callbacks
 * through whichever comes first: the window's swapped frame or a fallback timer.
 */
#include "features/conversation/ui/messages/qt_list_clock.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace veltro {

namespace {
// A window that draws nothing (hidden, or nothing changed) still lets the action run.
constexpr int kFrameFallbackMs = 50;
}  // namespace

QtListClock::QtListClock(QQuickItem* item) : m_item(item) {}

QtListClock::~QtListClock() = default;

int QtListClock::start(int ms, std::function<void()> action) {
    const int id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id, action = std::move(action)] {
        // The id leaves the table before the action runs, so the action may start or cancel timers
        // freely, and cancelling its own id finds nothing. The timer is still emitting here, hence
        // deleteLater().
        if (QTimer* done = m_timers.take(id)) done->deleteLater();
        action();
    });
    m_timers.insert(id, timer);
    timer->start(ms);
    return id;
}

void QtListClock::cancel(int timer) {
    if (QTimer* found = m_timers.take(timer)) {
        found->stop();
        found->deleteLater();
    }
}

void QtListClock::afterFrame(std::function<void()> action) {
    // Both triggers below share this one action; the first to fire empties it and the second finds
    // nothing to run.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    const auto runOnce = [pending] {
        if (!*pending) return;
        const auto run = std::move(*pending);
        *pending = nullptr;
        run();
    };
    // Without a window no frame can be awaited, so the action runs on the next pass of the event
    // loop.
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    if (window) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(
            window, &QQuickWindow::frameSwapped, this,
            [connection, runOnce] {
                disconnect(*connection);
                runOnce();
            },
            Qt::QueuedConnection);
        window->update();
    }
    QTimer::singleShot(window ? kFrameFallbackMs : 0, this, runOnce);
}

}  // namespace veltro
