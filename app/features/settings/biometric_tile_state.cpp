#include "features/settings/biometric_tile_state.h"

#include "core/async/start_detached.h"
#include "core/security/app_lock_controller.h"
#include "core/ui/screen_services.h"

namespace veltro {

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
    QPointer self(this);
    QPointer<AppLockController> lock = services()->appLock();
    bool answer = false;
    try {
        if (lock) answer = co_await lock->isSupported();
    } catch (...) {
        answer = false;
    }
    if (!self) co_return;
    assignProperty(this, m_supported, answer, &BiometricTileState::supportedChanged);
}

void BiometricTileState::toggle(bool value) {
    if (busy()) return;
    setBusy(true);
    startDetached(run(value));
}

QCoro::Task<void> BiometricTileState::run(bool value) {
    QPointer self(this);
    QPointer<AppLockController> lock = services() ? services()->appLock() : nullptr;
    bool result = false;
    try {
        if (lock) result = co_await lock->setEnabled(value);
    } catch (...) {
        result = false;
    }
    if (!self) co_return;
    assignProperty(this, m_enabled, result, &BiometricTileState::enabledChanged);
    setBusy(false);
    if (value && !result) showMessage(QStringLiteral("Не удалось подтвердить биометрию"));
}

}  // namespace veltro
