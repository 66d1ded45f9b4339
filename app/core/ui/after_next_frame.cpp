#include "core/ui/after_next_frame.h"

#include <QQuickWindow>

#include <memory>
#include <utility>

namespace veltro {

QMetaObject::Connection afterNextFrame(QQuickWindow& window, const QObject* context,
                                       std::function<void()> then) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    // A connection made while the window tells of a frame is called from the next one on. The
    // render thread may have queued a second frame's call before the first cuts the connection.
    *connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, context,
        [connection, then = std::move(then), called = false]() mutable {
            if (std::exchange(called, true)) return;
            QObject::disconnect(*connection);
            then();
        },
        Qt::QueuedConnection);
    window.update();
    return *connection;
}

}  // namespace veltro
