#include "core/async/start_detached.h"

#include "core/async/uncaught_error.h"

namespace veltro {

namespace {
QCoro::Task<void> guarded(QCoro::Task<void> task, std::function<void(const QString&)> onError) {
    try {
        co_await std::move(task);
    } catch (...) {
        const auto error = std::current_exception();
        if (!onError) {
            reportUncaughtError(error);
            co_return;
        }
        try {
            onError(describeException(error));
        } catch (...) {
            reportUncaughtError(std::current_exception());
        }
    }
}
}  // namespace

void startDetached(QCoro::Task<void> task, std::function<void(const QString&)> onError) {
    // The returned task may be dropped: the coroutine keeps running until it ends.
    guarded(std::move(task), std::move(onError));
}

}  // namespace veltro
