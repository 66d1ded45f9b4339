/*
 * Runs a screen's asynchronous work as a detached coroutine and reports its outcome through the
 * flag, the text and the callbacks.
 */
#include "core/ui/submitting_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"

namespace veltro {

bool SubmittingState::startSubmission(Submission submission) {
    if (m_busy) return false;
    // Set before the work starts: run may end without suspending, and a flag set after that would
    // stay on.
    setBusy(true);
    setError({});
    startDetached(run(std::move(submission)));
    return true;
}

// Taken by value, the submission lives in the coroutine's frame, so its callbacks outlast the
// screen.
QCoro::Task<void> SubmittingState::run(Submission submission) {
    const OwnerGuard screen(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> work = submission.work();
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    const bool succeeded = !failure;
    // Past the wait the screen may be destroyed, so its members are touched only under this check.
    if (!screen.gone()) {
        if (!succeeded || !submission.keepBusyOnSuccess) {
            setError(failure && submission.errorText ? submission.errorText(failure) : QString());
            setBusy(false);
        }
        if (submission.finished) submission.finished(succeeded);
    }
    if (succeeded && submission.afterSuccess) submission.afterSuccess();
}

void SubmittingState::setBusy(bool busy) {
    assignProperty(this, m_busy, busy, &SubmittingState::busyChanged);
}

void SubmittingState::setError(const QString& error) {
    assignProperty(this, m_error, error, &SubmittingState::errorChanged);
}

}  // namespace veltro
