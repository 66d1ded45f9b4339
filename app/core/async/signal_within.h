#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

namespace veltro {

namespace detail {
// What the signal's call and the time-out share: the first of them resumes the waiter, the
// other finds the wait over. It lives as long as either of them may still come.
struct SignalWaitState {
    std::coroutine_handle<> waiter;
    QMetaObject::Connection connection;
    bool signalled = false;

    void end(bool bySignal) {
        if (!waiter) return;
        QObject::disconnect(connection);
        signalled = bySignal;
        std::exchange(waiter, {}).resume();
    }
};
}  // namespace detail

// Awaits `signal` of `sender` for at most `limit`; true when the signal came. The waiter goes on
// in a later turn of the event loop, never inside the emission. A call of the signal queued
// before the time ran out (one sent from another thread, as a render thread's frame signals
// are) may still arrive after the wait has ended, and then does nothing: QCoro's own wait with
// a time-out resumes its awaiter from such a call, after it is gone.
template <class Sender, class Signal>
class SignalWithin {
public:
    SignalWithin(Sender* sender, Signal signal, std::chrono::milliseconds limit)
        : m_sender(sender), m_signal(signal), m_limit(limit) {}

    bool await_ready() const noexcept { return !m_sender; }
    void await_suspend(std::coroutine_handle<> waiter) {
        const auto state = m_state;
        state->waiter = waiter;
        state->connection = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(), [state](auto&&...) { state->end(true); },
            Qt::QueuedConnection);
        QTimer::singleShot(m_limit, [state] { state->end(false); });
    }
    bool await_resume() const noexcept { return m_state->signalled; }

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<detail::SignalWaitState> m_state = std::make_shared<detail::SignalWaitState>();
};

template <class Sender, class Signal>
SignalWithin<Sender, Signal> signalWithin(Sender* sender, Signal signal,
                                          std::chrono::milliseconds limit) {
    return {sender, signal, limit};
}

}  // namespace veltro
