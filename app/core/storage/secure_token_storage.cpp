#include "core/storage/secure_token_storage.h"

namespace veltro {

namespace {
QString key(const char* name) { return QString::fromLatin1(name); }
}  // namespace

SecureTokenStorage::SecureTokenStorage(std::shared_ptr<platform::SecureStorage> store)
    : m_store(std::move(store)) {}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readAccessToken() {
    co_return co_await m_store->read(key(accessTokenKey));
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readRefreshToken() {
    co_return co_await m_store->read(key(refreshTokenKey));
}

QCoro::Task<void> SecureTokenStorage::writeTokens(QString access, QString refresh) {
    co_await m_store->write(key(accessTokenKey), access);
    co_await m_store->write(key(refreshTokenKey), refresh);
}

QCoro::Task<void> SecureTokenStorage::clear() {
    co_await m_store->remove(key(accessTokenKey));
    co_await m_store->remove(key(refreshTokenKey));
    co_await m_store->remove(key(profileKey));
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readProfileJson() {
    co_return co_await m_store->read(key(profileKey));
}

QCoro::Task<void> SecureTokenStorage::writeProfileJson(QString json) {
    co_await m_store->write(key(profileKey), json);
}

}  // namespace veltro
