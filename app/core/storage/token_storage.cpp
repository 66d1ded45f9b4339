#include "core/storage/token_storage.h"

#include "core/storage/secure_token_storage.h"

#include <stdexcept>

namespace veltro {

QCoro::Task<std::shared_ptr<TokenStorage>> TokenStorage::create(
    std::shared_ptr<platform::SecureStorage> secureStorage) {
    if (!secureStorage) throw platform::SecureStorageError("no secure storage available");
    auto storage = std::make_shared<SecureTokenStorage>(std::move(secureStorage));
    co_await storage->readAllEntries();
    co_return storage;
}

}  // namespace veltro
