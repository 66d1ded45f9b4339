#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroThread>
#include <QThread>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace veltro {

// The one way to run blocking work off the main thread: `work` runs on a thread of its own and
// the caller resumes on its own thread once it has finished, with its result or its exception.
template <class Work>
auto runOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    using Result = std::invoke_result_t<Work>;
    struct Outcome {
        Work work;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>(Outcome{std::move(work), {}, {}});
    std::unique_ptr<QThread> worker(QThread::create([outcome] {
        try {
            if constexpr (std::is_void_v<Result>)
                outcome->work();
            else
                outcome->result.emplace(outcome->work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    }));
    // The program does not end under a running worker: its teardown would pull the libraries'
    // state from under it.
    if (auto* app = QCoreApplication::instance()) {
        QThread* running = worker.get();
        QObject::connect(app, &QCoreApplication::aboutToQuit, running,
                         [running] { running->wait(); });
    }
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<Result>) {
        // Named first: the coroutine library moves a returned member expression.
        Result result = std::move(*outcome->result);
        co_return result;
    }
}

}  // namespace veltro
