// Salted PBKDF2-SHA256 password hashes.
#pragma once

#include <QByteArray>
#include <QString>

namespace veltro::server {

// Store both parts: without the same salt, passwordMatches can't derive the same hash again.
struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
};

PasswordHash hashPassword(const QString& password);
bool passwordMatches(const QString& password, const QByteArray& salt, const QByteArray& hash);

}  // namespace veltro::server
