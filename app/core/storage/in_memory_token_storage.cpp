#include "core/storage/in_memory_token_storage.h"

namespace veltro {

// Each read returns a copy: QCoro 0.8 moves from an lvalue given to co_return, which would
// empty the stored field.
QCoro::Task<std::optional<QString>> InMemoryTokenStorage::readAccessToken() {
    co_return std::optional<QString>(m_access);
}

QCoro::Task<std::optional<QString>> InMemoryTokenStorage::readRefreshToken() {
    co_return std::optional<QString>(m_refresh);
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
    co_return std::optional<QString>(m_profile);
}

QCoro::Task<void> InMemoryTokenStorage::writeProfileJson(QString json) {
    m_profile = std::move(json);
    co_return;
}

}  // namespace veltro
