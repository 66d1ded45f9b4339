#pragma once

#include "core/security/app_lock_store.h"
#include "platform/secure_storage.h"

#include <memory>

namespace veltro {

// The lock choice in the secure store: on exactly when the key holds "1". A failed read counts
// as off; a failed write or delete is ignored.
class SecureAppLockStore final : public AppLockStore {
public:
    static constexpr const char* key = "veltro_biometric_lock";

    explicit SecureAppLockStore(std::shared_ptr<platform::SecureStorage> storage);

    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<void> setEnabled(bool enabled) override;

private:
    std::shared_ptr<platform::SecureStorage> m_storage;
};

}  // namespace veltro
