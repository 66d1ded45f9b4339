#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>

namespace veltro {

// A signal raised at most once that coroutines can wait for, with an optional time-out.
// Waiters keep it alive (hold it by shared_ptr) while they wait.
class OneShot : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    void finish();
    // True once finished; false when the time-out (if any) passed first.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout = std::chrono::milliseconds{-1});

signals:
    void finished();

private:
    bool m_done = false;
};

}  // namespace veltro
