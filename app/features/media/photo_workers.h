#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace veltro {

// The workers that decode and encode photos: a few threads for the process, so that an album of
// many large photos holds only that many decoded pictures at once, and no thread is made per
// photo.
QThreadPool& photoWorkers();

// Runs `work` on the photo workers; the caller resumes on its own thread with the result or the
// exception.
template <class Work>
auto runOnPhotoWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    using Result = std::invoke_result_t<Work>;
    struct Outcome {
        std::optional<Result> result;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    photoWorkers().start([work = std::move(work), promise, outcome]() mutable {
        try {
            outcome->result.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->finish();
    });
    co_await done;
    if (outcome->error) std::rethrow_exception(outcome->error);
    // Named first: the coroutine library moves a returned member expression.
    Result result = std::move(*outcome->result);
    co_return result;
}

}  // namespace veltro
