#include "core/storage/secure_token_storage.h"

namespace veltro {

namespace {
QString key(const char* name) {
    return QString::fromLatin1(name);
}
}  // namespace

SecureTokenStorage::SecureTokenStorage(std::shared_ptr<platform::SecureStorage> store)
    : m_store(std::move(store)) {}

// This process is the entries' only writer, so what it read or wrote once is still what the
// store holds; every REST request reads the access token, and each read of the store is a round
// trip to the keyring.
QCoro::Task<std::optional<QString>> SecureTokenStorage::read(QString name) {
    if (const auto known = m_known.constFind(name); known != m_known.constEnd()) {
        const std::optional<QString> value = *known;
        co_return value;
    }
    const std::optional<QString> value = co_await m_store->read(name);
    // A write or removal that ended while this read was under way knows better.
    if (!m_known.contains(name)) m_known.insert(name, value);
    co_return value;
}

QCoro::Task<void> SecureTokenStorage::readAllEntries() {
    QCoro::Task<std::optional<QString>> access = read(key(accessTokenKey));
    QCoro::Task<std::optional<QString>> refresh = read(key(refreshTokenKey));
    QCoro::Task<std::optional<QString>> profile = read(key(profileKey));
    for (auto* other : {&refresh, &profile}) {
        try {
            co_await std::move(*other);
        } catch (...) {
            // Left unknown: the next read asks the store again and reports its error.
        }
    }
    co_await std::move(access);
}

QCoro::Task<void> SecureTokenStorage::write(QString name, QString value) {
    m_known.remove(name);  // unknown until the store took it
    co_await m_store->write(name, value);
    m_known.insert(name, value);
}

QCoro::Task<void> SecureTokenStorage::remove(QString name) {
    m_known.remove(name);
    co_await m_store->remove(name);
    m_known.insert(name, std::nullopt);
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readAccessToken() {
    return read(key(accessTokenKey));
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readRefreshToken() {
    return read(key(refreshTokenKey));
}

QCoro::Task<void> SecureTokenStorage::writeTokens(QString access, QString refresh) {
    co_await write(key(accessTokenKey), std::move(access));
    co_await write(key(refreshTokenKey), std::move(refresh));
}

QCoro::Task<void> SecureTokenStorage::clear() {
    co_await remove(key(accessTokenKey));
    co_await remove(key(refreshTokenKey));
    co_await remove(key(profileKey));
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readProfileJson() {
    return read(key(profileKey));
}

QCoro::Task<void> SecureTokenStorage::writeProfileJson(QString json) {
    return write(key(profileKey), std::move(json));
}

}  // namespace veltro
