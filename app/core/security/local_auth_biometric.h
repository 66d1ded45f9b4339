#pragma once

#include "core/security/biometric_auth.h"
#include "platform/biometrics.h"

#include <memory>

namespace veltro {

// Biometric verification through the biometrics plug-in. Where the plug-in reports no usable
// hardware, both operations answer false without prompting.
class LocalAuthBiometric final : public BiometricAuth {
public:
    explicit LocalAuthBiometric(std::shared_ptr<platform::Biometrics> biometrics);

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<bool> authenticate(QString reason) override;

private:
    std::shared_ptr<platform::Biometrics> m_biometrics;
};

}  // namespace veltro
