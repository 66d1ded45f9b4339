#include "core/storage/token_storage.h"

#include "core/storage/secure_token_storage.h"

#include <stdexcept>

namespace veltro {

QCoro::Task<std::shared_ptr<TokenStorage>> TokenStorage::create(
    std::shared_ptr<platform::SecureStorage> secureStorage) {
    if (!secureStorage) {
        throw platform::SecureStorageError("no secure storage available",
                                           platform::SecureStorageError::Kind::absent);
    }
    auto storage = std::make_shared<SecureTokenStorage>(std::move(secureStorage));
    try {
        co_await storage->readAllEntries();
    } catch (const platform::SecureStorageError& error) {
        // A store that is there but does not answer yet (a locked keyring) still holds the
        // session: its entries are asked for again when they are read.
        if (error.kind() == platform::SecureStorageError::Kind::absent) throw;
    }
    co_return storage;
}

}  // namespace veltro
