#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace veltro::platform {

class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Small secrets protected by the user's credentials. Every operation fails with
// SecureStorageError when the store cannot be reached.
class SecureStorage {
public:
    static constexpr const char* registrationName = "secure_storage";
    virtual ~SecureStorage() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace veltro::platform
