/*
 * Answers the biometric questions from two flags a test sets, and counts the attempts.
 */
#pragma once

#include "platform/biometrics.h"

namespace veltro::test {

class FakeBiometrics final : public platform::Biometrics {
public:
    bool available = false;
    bool accept = false;
    int authenticateCalls = 0;
    QCoro::Task<bool> canCheckBiometrics() override { co_return available; }
    QCoro::Task<bool> isDeviceSupported() override { co_return available; }
    QCoro::Task<bool> authenticate(QString) override {
        ++authenticateCalls;
        // Both flags are needed: `accept` alone still gives false, though the attempt was counted.
        co_return available&& accept;
    }
};

}  // namespace veltro::test
