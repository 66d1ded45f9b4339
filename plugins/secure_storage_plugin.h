#pragma once

#include "platform/secure_storage.h"

namespace veltro::plugins {

// Secure storage over QtKeychain (the Secret Service or KWallet on Linux).
class KeychainSecureStorage final : public platform::SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("ru.veltro.Lumora"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

}  // namespace veltro::plugins
