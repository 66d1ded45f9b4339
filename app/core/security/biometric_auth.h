#pragma once

#include <QCoroTask>
#include <QString>

namespace veltro {

// The platform's biometric verification.
class BiometricAuth {
public:
    virtual ~BiometricAuth() = default;
    virtual QCoro::Task<bool> isSupported() = 0;
    // True when the user was verified; `reason` is shown in the platform's prompt.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

}  // namespace veltro
