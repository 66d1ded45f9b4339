#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <type_traits>

namespace veltro::test {

// Runs the event loop until `task` ends and hands back its result or rethrows its error.
// A task still running after `timeoutMs` ends the test program (it would otherwise hang);
// `kUnbounded` waits as long as it takes, with no timer (for benchmarks' timed loops).
inline constexpr int kUnbounded = 0;

template <class T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    QEventLoop loop;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        if (timeoutMs != kUnbounded) QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    if (!done) qFatal("awaitTask: the task did not end within %d ms", timeoutMs);
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace veltro::test
