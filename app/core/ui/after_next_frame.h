#pragma once

#include <QMetaObject>

#include <functional>

class QObject;
class QQuickWindow;

namespace veltro {

// Calls `then` once, in the event loop's turn after `window` next tells of a swapped frame, and
// asks for that frame, as nothing else may change in it. Work moved there leaves the frame in
// which a list rebinds a row scrolled in, which is busy enough. The call is dropped with
// `context`; the returned connection cuts it off sooner.
QMetaObject::Connection afterNextFrame(QQuickWindow& window, const QObject* context,
                                       std::function<void()> then);

}  // namespace veltro
