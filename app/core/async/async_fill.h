#pragma once

#include "core/async/async_value.h"
#include "core/async/start_detached.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

namespace veltro {

// The text of a failure as an asynchronous value shows it.
QString asyncErrorText(std::exception_ptr error);

// Runs `read` (a callable giving a QCoro::Task<T>) and puts its outcome into `target` while
// that still exists.
template <class T, class Read>
void fillAsync(const std::shared_ptr<AsyncValue<T>>& target, Read read) {
    QPointer<AsyncValue<T>> guard(target.get());
    auto run = [](QPointer<AsyncValue<T>> guard, Read read) -> QCoro::Task<> {
        try {
            T value = co_await read();
            if (guard) guard->setValue(std::move(value));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            if (guard) guard->setError(error, asyncErrorText(error));
        }
    };
    startDetached(run(guard, std::move(read)));
}

}  // namespace veltro
