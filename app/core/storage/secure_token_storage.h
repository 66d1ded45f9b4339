#pragma once

#include "core/storage/token_storage.h"

#include <QHash>

namespace veltro {

// Token storage in the platform's secure store, one entry per value.
class SecureTokenStorage final : public TokenStorage {
public:
    static constexpr const char* accessTokenKey = "veltro_access_token";
    static constexpr const char* refreshTokenKey = "veltro_refresh_token";
    static constexpr const char* profileKey = "veltro_profile";

    explicit SecureTokenStorage(std::shared_ptr<platform::SecureStorage> store);

    QCoro::Task<std::optional<QString>> readAccessToken() override;
    QCoro::Task<std::optional<QString>> readRefreshToken() override;
    QCoro::Task<void> writeTokens(QString access, QString refresh) override;
    QCoro::Task<void> clear() override;
    QCoro::Task<std::optional<QString>> readProfileJson() override;
    QCoro::Task<void> writeProfileJson(QString json) override;

    // Asks for every entry at once, so that start-up waits for one round trip to the keyring
    // instead of one per entry. Throws what reading the access token threw; another entry that
    // could not be read is asked for again when it is next read.
    QCoro::Task<void> readAllEntries();

private:
    QCoro::Task<std::optional<QString>> read(QString name);
    QCoro::Task<void> write(QString name, QString value);
    QCoro::Task<void> remove(QString name);

    std::shared_ptr<platform::SecureStorage> m_store;
    QHash<QString, std::optional<QString>> m_known;  // what the store holds, once read or written
};

}  // namespace veltro
