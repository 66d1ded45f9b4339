#include "core/security/app_lock_controller.h"

#include "core/security/app_lock_store.h"
#include "core/security/biometric_auth.h"
#include "core/security/security_log.h"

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
    if (!co_await store.isEnabled()) co_return false;
    if (co_await biometrics.isSupported()) co_return true;
    qCDebug(lcSecurity).noquote() << "appLock: stored choice ignored, verification unavailable";
    co_return false;
}

void AppLockController::lock() {
    if (!m_enabled || _authenticating) return;
    setState(AppLockState::locked);
}

QCoro::Task<bool> AppLockController::unlock() {
    if (m_state == AppLockState::unlocked) co_return true;
    QPointer<AppLockController> self(this);
    const bool verified = co_await verify(QStringLiteral("Разблокируйте Лумора"));
    if (self && verified) setState(AppLockState::unlocked);
    co_return verified;
}

QCoro::Task<bool> AppLockController::setEnabled(bool enabled) {
    if (enabled == m_enabled) co_return m_enabled;
    QPointer<AppLockController> self(this);
    if (enabled) {
        const bool verified = co_await verify(QStringLiteral("Подтвердите вход по биометрии"));
        if (!self) co_return false;
        if (!verified) co_return m_enabled;
        co_await m_store->setEnabled(true);
        if (!self) co_return true;
        setEnabledFlag(true);
    } else {
        co_await m_store->setEnabled(false);
        if (!self) co_return false;
        setEnabledFlag(false);
    }
    setState(AppLockState::unlocked);
    co_return m_enabled;
}

QCoro::Task<bool> AppLockController::isSupported() {
    return m_biometrics->isSupported();
}

QCoro::Task<bool> AppLockController::verify(QString reason) {
    QPointer<AppLockController> self(this);
    _authenticating = true;
    bool verified = false;
    try {
        const bool answer = co_await m_biometrics->authenticate(std::move(reason));
        verified = answer;
    } catch (...) {
        if (self) _authenticating = false;
        throw;
    }
    if (self) _authenticating = false;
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
