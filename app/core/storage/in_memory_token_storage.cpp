#include "core/storage/in_memory_token_storage.h"

namespace veltro {

QCoro::Task<std::optional<QString>> InMemoryTokenStorage::readAccessToken() { co_return m_access; }

QCoro::Task<std::optional<QString>> InMemoryTokenStorage::readRefreshToken() {
    co_return m_refresh;
}

QCoro::Task<void> InMemoryTokenStorage::writeTokens(QString access, QString refresh) {
    m_access = std::move(access);
    m_refresh = std::move(refresh);
    co_return;
}

QCoro::Task<void> InMemoryTokenStorage::clear() {
    m_access.reset();
    m_refresh.reset();
    m_profile.reset();
    co_return;
}

QCoro::Task<std::optional<QString>> InMemoryTokenStorage::readProfileJson() {
    co_return m_profile;
}

QCoro::Task<void> InMemoryTokenStorage::writeProfileJson(QString json) {
    m_profile = std::move(json);
    co_return;
}

}  // namespace veltro
