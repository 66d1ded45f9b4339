/*
 * Runs the unlock as a detached coroutine under the busy flag and reports its result by signal,
 * and starts the sign-out. Without services or a lock controller the unlock reports false.
 */
#include "features/auth/ui/lock_screen_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/security/app_lock_controller.h"
#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"

namespace veltro {

LockScreenState::LockScreenState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {}

void LockScreenState::unlock() {
    if (busy()) return;
    setBusy(true);
    startDetached(runUnlock());
}

QCoro::Task<void> LockScreenState::runUnlock() {
    const OwnerGuard screen(this);
    QPointer<AppLockController> lock = services() ? services()->appLock() : nullptr;
    bool unlocked = false;
    try {
        if (lock) unlocked = co_await lock->unlock();
    } catch (...) {
        // Without this a failed verification would leave the flag set, and unlock() would ignore
        // each later try.
        if (!screen.gone()) setBusy(false);
        throw;
    }
    // The screen may be destroyed while the verification is open; its members must not be touched
    // then.
    if (screen.gone()) co_return;
    setBusy(false);
    emit unlockFinished(unlocked);
}

void LockScreenState::logout() {
    auto* auth = services() ? services()->auth() : nullptr;
    if (auth) startDetached(auth->logout());
}

}  // namespace veltro
