#pragma once

#include <QCoroTask>

namespace veltro {

// Where the user's choice of the app lock is remembered.
class AppLockStore {
public:
    virtual ~AppLockStore() = default;
    virtual QCoro::Task<bool> isEnabled() = 0;
    virtual QCoro::Task<void> setEnabled(bool enabled) = 0;
};

}  // namespace veltro
