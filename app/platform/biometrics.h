/*
 * Interface for a host's biometric checks; its operations are pure virtual and answer through
 * tasks that the caller awaits.
 */
#pragma once

#include <QCoroTask>
#include <QString>

namespace veltro::platform {

class Biometrics {
public:
    static constexpr const char* registrationName = "biometrics";
    virtual ~Biometrics() = default;

    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

}  // namespace veltro::platform
