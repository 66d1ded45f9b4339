/*
 * Puts a support check in front of the plug-in's prompt, asking for the device first and for
 * usable biometrics only if that succeeds.
 */
#include "core/security/local_auth_biometric.h"

namespace veltro {

LocalAuthBiometric::LocalAuthBiometric(std::shared_ptr<platform::Biometrics> biometrics)
    : m_biometrics(std::move(biometrics)) {}

QCoro::Task<bool> LocalAuthBiometric::isSupported() {
    if (!m_biometrics) co_return false;
    const bool device = co_await m_biometrics->isDeviceSupported();
    co_return device&& co_await m_biometrics->canCheckBiometrics();
}

QCoro::Task<bool> LocalAuthBiometric::authenticate(QString reason) {
    if (!co_await isSupported()) co_return false;
    // Reached only with a non-null m_biometrics, since isSupported() answers false without one.
    co_return co_await m_biometrics->authenticate(std::move(reason));
}

}  // namespace veltro
