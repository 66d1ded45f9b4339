#pragma once

#include "core/security/app_lock_state.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace veltro {

class AppLockStore;
class BiometricAuth;

// Holds whether the lock screen covers the application. The lock engages only when the user
// switched it on (which takes one successful biometric verification) and opens only after
// another one.
class AppLockController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool locked READ isLocked NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    AppLockController(std::shared_ptr<BiometricAuth> biometrics,
                      std::shared_ptr<AppLockStore> store, bool initiallyEnabled,
                      QObject* parent = nullptr);

    // The stored choice as the start-up should use it: a choice that this machine's verification
    // cannot honour is ignored (and kept), since a lock nobody can open would only leave signing
    // out as the way past it.
    static QCoro::Task<bool> initiallyEnabled(AppLockStore& store, BiometricAuth& biometrics);

    AppLockState state() const { return m_state; }
    bool isLocked() const { return m_state == AppLockState::locked; }
    bool enabled() const { return m_enabled; }

    // Engages the lock when it is on and no verification is running.
    void lock();
    // The verification's answer; true at once when not locked.
    QCoro::Task<bool> unlock();
    // Whether the lock is on afterwards. Switching on takes a successful verification.
    QCoro::Task<bool> setEnabled(bool enabled);
    QCoro::Task<bool> isSupported();

signals:
    void stateChanged(veltro::AppLockState state);
    void enabledChanged(bool enabled);

private:
    void setState(AppLockState state);
    void setEnabledFlag(bool enabled);
    QCoro::Task<bool> verify(QString reason);

    std::shared_ptr<BiometricAuth> m_biometrics;
    std::shared_ptr<AppLockStore> m_store;
    bool m_enabled;
    bool _authenticating = false;
    AppLockState m_state;
};

}  // namespace veltro
