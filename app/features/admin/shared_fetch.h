#pragma once

#include "core/async/async_fill.h"
#include "core/async/async_value.h"
#include "core/async/start_detached.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace veltro {

// One asynchronous value shared by everyone who holds it: fetched when first held, fetched
// again on `refetch` (what it shows stays until the answer arrives, and only the newest
// fetch's answer is written), and dropped after the last holder lets go.
template <class T>
class SharedFetch {
public:
    using Value = AsyncValue<T>;
    using Fetch = std::function<QCoro::Task<T>()>;

    // `onFirstHold` runs when a value is made anew (no one held the previous one), before its
    // first fetch.
    explicit SharedFetch(Fetch fetch, std::function<void()> onFirstHold = {})
        : m_fetch(std::move(fetch)), m_onFirstHold(std::move(onFirstHold)) {}

    std::shared_ptr<Value> hold() {
        if (auto held = m_value.lock()) return held;
        std::shared_ptr<Value> value(new Value(), [](Value* v) { v->deleteLater(); });
        m_value = value;
        if (m_onFirstHold) m_onFirstHold();
        refetch();
        return value;
    }

    bool isHeld() const { return !m_value.expired(); }

    void refetch() {
        if (m_value.expired()) return;
        startDetached(fetchInto(m_value, m_generation, ++*m_generation, m_fetch()));
    }

private:
    static QCoro::Task<void> fetchInto(std::weak_ptr<Value> target, std::shared_ptr<int> newest,
                                       int generation, QCoro::Task<T> request) {
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            result = co_await std::move(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (generation != *newest) co_return;
        auto value = target.lock();
        if (!value) co_return;
        if (failure)
            value->setError(failure, asyncErrorText(failure));
        else
            value->setValue(std::move(*result));
    }

    Fetch m_fetch;
    std::function<void()> m_onFirstHold;
    std::weak_ptr<Value> m_value;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

}  // namespace veltro
