/*
 * Ties the biometric prompt, the stored choice and the visible lock state together. unlock() and
 * switching on both go through verify(), whose flag keeps lock() from engaging while a prompt is
 * open. setState() and setEnabledFlag() are the places that change the two observable members, and
 * they emit only on a real change. The controller may be destroyed while a coroutine is suspended,
 * so each one asks its OwnerGuard before it touches a member again.
 */
#include "core/security/app_lock_controller.h"

#include "core/async/owner_guard.h"
#include "core/logging/log_categories.h"
#include "core/security/app_lock_store.h"
#include "core/security/biometric_auth.h"

#include <QPointer>

namespace veltro {

AppLockController::AppLockController(std::shared_ptr<BiometricAuth> biometrics,
                                     std::shared_ptr<AppLockStore> store, bool initiallyEnabled,
                                     QObject* parent)
    : QObject(parent),
      m_biometrics(std::move(biometrics)),
      m_store(std::move(store)),
      m_enabled(initiallyEnabled),
      m_state(initiallyEnabled ? AppLockState::locked : AppLockState::unlocked) {}

QCoro::Task<bool> AppLockController::initiallyEnabled(AppLockStore& store,
                                                      BiometricAuth& biometrics) {
    // The stored choice is asked first, so that with the lock off the platform is not queried at
    // all.
    if (!co_await store.isEnabled()) co_return false;
    if (co_await biometrics.isSupported()) co_return true;
    qCDebug(lcSecurity).noquote() << "appLock: stored choice ignored, verification unavailable";
    co_return false;
}

void AppLockController::lock() {
    // A request that arrives during a verification is dropped, not queued.
    if (!m_enabled || _authenticating) return;
    setState(AppLockState::locked);
}

QCoro::Task<bool> AppLockController::unlock() {
    if (m_state == AppLockState::unlocked) co_return true;
    const OwnerGuard guard(this);
    const bool verified = co_await verify(QStringLiteral("Разблокируйте Лумора"));
    // The answer is returned even when the controller is gone; only the state change is left out.
    if (!guard.gone() && verified) setState(AppLockState::unlocked);
    co_return verified;
}

QCoro::Task<bool> AppLockController::setEnabled(bool enabled) {
    if (enabled == m_enabled) co_return m_enabled;
    const OwnerGuard guard(this);
    if (enabled) {
        const bool verified = co_await verify(QStringLiteral("Подтвердите вход по биометрии"));
        if (guard.gone()) co_return false;
        if (!verified) co_return m_enabled;
        // The store comes before the flag, so an exception thrown by it leaves m_enabled and the
        // state as they were.
        co_await m_store->setEnabled(true);
        if (guard.gone()) co_return true;
        setEnabledFlag(true);
    } else {
        co_await m_store->setEnabled(false);
        if (guard.gone()) co_return false;
        setEnabledFlag(false);
    }
    // Switching on has just verified the user, so the lock starts open and engages at the next
    // lock().
    setState(AppLockState::unlocked);
    co_return m_enabled;
}

QCoro::Task<bool> AppLockController::isSupported() {
    return m_biometrics->isSupported();
}

QCoro::Task<bool> AppLockController::verify(QString reason) {
    const OwnerGuard guard(this);
    _authenticating = true;
    bool verified = false;
    try {
        const bool answer = co_await m_biometrics->authenticate(std::move(reason));
        verified = answer;
    } catch (...) {
        // Without this reset a throwing prompt would leave the flag set, and lock() would do
        // nothing until another verification had ended.
        if (!guard.gone()) _authenticating = false;
        throw;
    }
    if (!guard.gone()) _authenticating = false;
    co_return verified;
}

void AppLockController::setState(AppLockState state) {
    if (state == m_state) return;
    m_state = state;
    emit stateChanged(m_state);
}

void AppLockController::setEnabledFlag(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    emit enabledChanged(m_enabled);
}

}  // namespace veltro
