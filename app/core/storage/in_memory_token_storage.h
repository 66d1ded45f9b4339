#pragma once

#include "core/storage/token_storage.h"

namespace veltro {

// Token storage that lives only as long as the process: the stand-in when the secure store
// cannot be used, so a restart after it starts signed out.
class InMemoryTokenStorage final : public TokenStorage {
public:
    QCoro::Task<std::optional<QString>> readAccessToken() override;
    QCoro::Task<std::optional<QString>> readRefreshToken() override;
    QCoro::Task<void> writeTokens(QString access, QString refresh) override;
    QCoro::Task<void> clear() override;
    QCoro::Task<std::optional<QString>> readProfileJson() override;
    QCoro::Task<void> writeProfileJson(QString json) override;

private:
    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
    std::optional<QString> m_profile;
};

}  // namespace veltro
