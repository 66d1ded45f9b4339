#pragma once

#include "platform/secure_storage.h"

#include <QCoroTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace veltro::test {

// An in-memory secure store; `failing` makes every operation fail as a system without a secure
// store does, `locked` as a locked keyring does (an error to ask again later), `failingReads`
// only the reads of those keys. With `readDelay`, a read answers what the store
// held when it was asked, that long later, as a round trip to a keyring does.
class FakeSecureStorage final : public platform::SecureStorage {
public:
    QHash<QString, QString> values;
    bool failing = false;
    bool locked = false;
    QSet<QString> failingReads;
    std::chrono::milliseconds readDelay{0};
    QHash<QString, int> readsOf;
    int readsInFlight = 0;
    int mostReadsInFlight = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        throwIfFailing();
        if (failingReads.contains(key)) throw platform::SecureStorageError("entry unreadable");
        ++readsOf[key];
        const std::optional<QString> held =
            values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
        if (readDelay.count() > 0) {
            mostReadsInFlight = std::max(mostReadsInFlight, ++readsInFlight);
            co_await QCoro::sleepFor(readDelay);
            --readsInFlight;
        }
        co_return held;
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
        if (failing) {
            throw platform::SecureStorageError("secure storage unavailable",
                                               platform::SecureStorageError::Kind::absent);
        }
        if (locked) throw platform::SecureStorageError("the keyring is locked");
    }
};

}  // namespace veltro::test
