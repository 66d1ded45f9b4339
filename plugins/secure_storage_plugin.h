#pragma once

#include "platform/secure_storage.h"

#include <functional>

namespace QKeychain {
class Job;
}

namespace veltro::plugins {

// Secure storage over QtKeychain (the Secret Service or KWallet on Linux). The keyring's jobs
// run on a thread of their own, so their round trips go on while the main thread draws.
class KeychainSecureStorage final : public platform::SecureStorage {
public:
    static inline const QString kDefaultService = QStringLiteral("ru.veltro.Lumora");

    explicit KeychainSecureStorage(QString service = kDefaultService);

    // Reads every entry of `service` now, in one search on the keyring's thread, while start-up
    // goes on: the reads of that service's entries then answer from it, those of entries written
    // or removed since excepted. Where the search cannot stand for the keyring (a locked entry or
    // keyring, no Secret Service), the reads ask the keyring one by one as they would without it.
    static void readAhead(const QString& service = kDefaultService);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What a finished job reported.
    struct Outcome {
        int error = 0;  // QKeychain::Error
        QString errorString;
        QString text;                  // a read's secret
        bool keyringLocked = false;    // not found: the default keyring is locked
        bool noSecretService = false;  // failed: no Secret Service can answer on this bus
    };

private:
    QCoro::Task<Outcome> run(std::function<QKeychain::Job*()> makeJob);
    QCoro::Task<std::optional<QString>> readFromKeyring(QString key);

    QString m_service;
};

}  // namespace veltro::plugins
