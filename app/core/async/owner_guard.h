#pragma once

#include <QObject>
#include <QPointer>

namespace veltro {

// A coroutine of a QObject that waits may resume after its owner was deleted. Take a guard at
// its start, before the first co_await, and ask `gone()` after every wait before touching the
// owner again; what is gone gets no writes, signals or messages.
class OwnerGuard {
public:
    explicit OwnerGuard(QObject* owner) : m_owner(owner) {}

    bool gone() const { return m_owner.isNull(); }

private:
    QPointer<QObject> m_owner;
};

}  // namespace veltro
