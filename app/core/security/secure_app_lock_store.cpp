/*
 * Keeps the choice as one entry that is written for on and removed for off. Standard exceptions
 * are logged at debug level and end here, so a caller of setEnabled() cannot tell a failed write
 * from a finished one.
 */
#include "core/security/secure_app_lock_store.h"

#include "core/logging/log_categories.h"

namespace veltro {

SecureAppLockStore::SecureAppLockStore(std::shared_ptr<platform::SecureStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<bool> SecureAppLockStore::isEnabled() {
    try {
        const std::optional<QString> value = co_await m_storage->read(QString::fromLatin1(key));
        // An empty optional never equals a string, so a missing entry reads as off.
        co_return value == QStringLiteral("1");
    } catch (const std::exception& error) {
        qCDebug(lcSecurity).noquote() << "appLock: read failed: " + QString::fromUtf8(error.what());
        co_return false;
    }
}

QCoro::Task<void> SecureAppLockStore::setEnabled(bool enabled) {
    try {
        if (enabled) {
            co_await m_storage->write(QString::fromLatin1(key), QStringLiteral("1"));
        } else {
            co_await m_storage->remove(QString::fromLatin1(key));
        }
    } catch (const std::exception& error) {
        qCDebug(lcSecurity).noquote()
            << "appLock: write failed: " + QString::fromUtf8(error.what());
    }
}

}  // namespace veltro
