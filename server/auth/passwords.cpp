/*
 * Derives password hashes and checks passwords against them: hashPassword pairs a fresh random
 * salt with the derived key, and passwordMatches repeats the derivation with the stored salt.
 */
#include "auth/passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace veltro::server {

namespace {
// Neither constant is stored with a hash, so changing one makes existing hashes stop matching.
constexpr int kIterations = 4096;
constexpr int kKeyLength = 32;

QByteArray derive(const QString& password, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              kIterations, kKeyLength);
}
}  // namespace

PasswordHash hashPassword(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return {salt, derive(password, salt)};
}

bool passwordMatches(const QString& password, const QByteArray& salt, const QByteArray& hash) {
    const QByteArray candidate = derive(password, salt);
    if (candidate.size() != hash.size()) return false;
    char diff = 0;
    // Visits every byte, so the time taken doesn't reveal where the first difference lies.
    for (qsizetype i = 0; i < hash.size(); ++i) diff |= char(candidate[i] ^ hash[i]);
    return diff == 0;
}

}  // namespace veltro::server
