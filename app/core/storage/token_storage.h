#pragma once

#include "platform/secure_storage.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

// The signed-in session kept across restarts: both tokens and the cached profile JSON text.
// Errors of the underlying store are not caught here; they reach the caller.
class TokenStorage {
public:
    virtual ~TokenStorage() = default;

    virtual QCoro::Task<std::optional<QString>> readAccessToken() = 0;
    virtual QCoro::Task<std::optional<QString>> readRefreshToken() = 0;
    virtual QCoro::Task<void> writeTokens(QString access, QString refresh) = 0;
    virtual QCoro::Task<void> clear() = 0;
    virtual QCoro::Task<std::optional<QString>> readProfileJson() = 0;
    virtual QCoro::Task<void> writeProfileJson(QString json) = 0;

    // A storage over the secure store. The store is read once here, so that a system without
    // one fails the creation (and start-up falls back to memory) instead of failing every later
    // read. A store that is there but does not answer (a locked keyring) gives the storage all
    // the same: its reads fail until the store answers, and the session is not lost.
    static QCoro::Task<std::shared_ptr<TokenStorage>> create(
        std::shared_ptr<platform::SecureStorage> secureStorage);
};

}  // namespace veltro
