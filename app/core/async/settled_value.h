#pragma once

#include "core/async/async_value.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <exception>
#include <memory>

namespace veltro {

// The value of `value` once it has left loading; rethrows its error. The caller keeps
// `value` alive by holding it, so the wait survives every other holder letting go.
template <class T>
QCoro::Task<T> settledValue(std::shared_ptr<AsyncValue<T>> value) {
    while (value->isLoading()) co_await qCoro(value.get(), &AsyncState::changed);
    if (value->hasError()) std::rethrow_exception(value->error());
    T result = *value->value();
    co_return result;
}

}  // namespace veltro
