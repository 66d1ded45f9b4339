#pragma once
// Waiting in the event loop, the way the benchmarks' clocks need it.

#include <QByteArray>
#include <QVariant>

#include <functional>

class QAbstractItemModel;

namespace veltro::bench {

// Runs the event loop until `done` holds, checking every millisecond; false after `timeoutMs`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for `ms` milliseconds: lets work that trails a measured change end
// before the next one starts.
void runFor(int ms);
// Runs the event loop until `shows` holds, checked at once and after every change `model`
// announces (and no more often: a view learns of a change the same way); false after
// `timeoutMs`.
bool waitForModel(const QAbstractItemModel& model, const std::function<bool()>& shows,
                  int timeoutMs);
// The value of the role QML knows as `role` in `row`.
QVariant valueAt(const QAbstractItemModel& model, int row, const QByteArray& role);

}  // namespace veltro::bench
