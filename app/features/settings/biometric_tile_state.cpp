/*
 * Connects the switch to the app-lock controller. Attaching copies the lock's enabled flag and
 * starts an asynchronous support query, whose answer fills the supported property. A toggle runs
 * as a submission: its work writes the lock's answer into a shared bool, and its finished step
 * copies that bool to the property.
 */
#include "features/settings/biometric_tile_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/security/app_lock_controller.h"
#include "core/ui/screen_services.h"

namespace veltro {

namespace {

// A free coroutine with parameters by value: its frame keeps the weak lock pointer and the result
// alive while it waits.
QCoro::Task<void> askEnabled(QPointer<AppLockController> lock, bool value,
                             std::shared_ptr<bool> result) {
    if (lock) *result = co_await lock->setEnabled(value);
}

}  // namespace

BiometricTileState::BiometricTileState(ScreenServices* services, QObject* parent)
    : SettingsStateBase(services, nullptr, parent) {
    if (services) attachOnce();
}

void BiometricTileState::attach() {
    AppLockController* lock = services() ? services()->appLock() : nullptr;
    if (!lock) return;
    assignProperty(this, m_enabled, lock->enabled(), &BiometricTileState::enabledChanged);
    startDetached(checkSupport());
}

QCoro::Task<void> BiometricTileState::checkSupport() {
    const OwnerGuard screen(this);
    QPointer<AppLockController> lock = services()->appLock();
    bool answer = false;
    try {
        if (lock) answer = co_await lock->isSupported();
    } catch (...) {
        answer = false;
    }
    // The state may be destroyed during the wait, so no member is touched before this check.
    if (screen.gone()) co_return;
    assignProperty(this, m_supported, answer, &BiometricTileState::supportedChanged);
}

void BiometricTileState::toggle(bool value) {
    QPointer<AppLockController> lock = services() ? services()->appLock() : nullptr;
    // The lock's enabled flag afterwards; a failed change leaves it false.
    auto result = std::make_shared<bool>(false);
    startSubmission({.work = [lock, value, result] { return askEnabled(lock, value, result); },
                     .finished =
                         [this, value, result](bool) {
                             // Takes the lock's answer, not the requested value: asking for true
                             // and getting false leaves the switch off and shows the message
                             // below.
                             assignProperty(this, m_enabled, *result,
                                            &BiometricTileState::enabledChanged);
                             if (value && !*result)
                                 showMessage(QStringLiteral("Не удалось подтвердить биометрию"));
                         }});
}

}  // namespace veltro
