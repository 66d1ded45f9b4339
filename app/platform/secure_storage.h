#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace veltro::platform {

// A failure of the secure store. `unanswered`: the store is there but gave no answer (it is
// locked, access was denied, it cannot be reached just now), so asking again later may succeed;
// `absent`: this system has no secure store to ask.
class SecureStorageError : public std::runtime_error {
public:
    enum class Kind { unanswered, absent };

    explicit SecureStorageError(const std::string& what, Kind kind = Kind::unanswered)
        : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Small secrets protected by the user's credentials. Every operation fails with
// SecureStorageError when the store cannot be reached; a locked store is such a failure, never
// an entry that is not there.
class SecureStorage {
public:
    static constexpr const char* registrationName = "secure_storage";
    virtual ~SecureStorage() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace veltro::platform
