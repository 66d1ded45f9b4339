#pragma once

#include "platform/secure_storage.h"

#include <QHash>

namespace veltro::test {

// An in-memory secure store; `failing` makes every operation fail as an unreachable store does.
class FakeSecureStorage final : public platform::SecureStorage {
public:
    QHash<QString, QString> values;
    bool failing = false;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        throwIfFailing();
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        throwIfFailing();
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        throwIfFailing();
        values.remove(key);
        co_return;
    }

private:
    void throwIfFailing() const {
        if (failing) throw platform::SecureStorageError("secure storage unavailable");
    }
};

}  // namespace veltro::test
