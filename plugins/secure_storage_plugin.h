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
    explicit KeychainSecureStorage(QString service = QStringLiteral("ru.veltro.Lumora"));

    // Sets up the keyring's connection now, on its thread: the first job costs tens of
    // milliseconds for it, which start-up can spend on making the window meanwhile. It asks for
    // an entry that is never written, so a locked keyring is not asked to unlock.
    static void connectEarly();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What a finished job reported.
    struct Outcome {
        int error = 0;  // QKeychain::Error
        QString errorString;
        QString text;  // a read's secret
        bool keyringLocked = false;    // not found: the default keyring is locked
        bool noSecretService = false;  // failed: no Secret Service can answer on this bus
    };

private:
    QCoro::Task<Outcome> run(std::function<QKeychain::Job*()> makeJob);

    QString m_service;
};

}  // namespace veltro::plugins
