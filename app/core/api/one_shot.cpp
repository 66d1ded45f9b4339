/*
 * Latches a one-time event: finish() works once, and a later wait() returns without suspending.
 */
#include "core/api/one_shot.h"

#include <QCoroSignal>

namespace veltro {

void OneShot::finish() {
    if (m_done) return;
    // Set before the signal, because a resumed waiter returns this flag.
    m_done = true;
    emit finished();
}

QCoro::Task<bool> OneShot::wait(std::chrono::milliseconds timeout) {
    if (m_done) co_return true;
    co_await qCoro(this, &OneShot::finished, timeout);
    co_return m_done;
}

}  // namespace veltro
