#pragma once

#include "platform/biometrics.h"

namespace veltro::plugins {

// This platform has no biometric verification.
class UnavailableBiometrics final : public platform::Biometrics {
public:
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};

}  // namespace veltro::plugins
