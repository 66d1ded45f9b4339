#include "auth/token_service.h"

#include "clock.h"
#include "storage/database.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace veltro::server {

namespace {
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray refreshHash(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}
}  // namespace

QByteArray base64Url(const QByteArray& data) {
    return data.toBase64(kB64);
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QString randomToken(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(base64Url(raw));
}

TokenService::TokenService(Database& db, const Clock& clock, QByteArray secret, int lifetimeSeconds)
    : db_(db), clock_(clock), secret_(std::move(secret)), lifetimeSeconds_(lifetimeSeconds) {}

QString TokenService::issueAccess(qint64 userId) {
    const qint64 now = clock_.nowMs() / 1000;
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QJsonObject claims{{"sub", QString::number(userId)},
                             {"iat", now},
                             {"exp", now + lifetimeSeconds_},
                             {"n", nextSerial_++}};
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signingInput = header + '.' + payload;
    return QString::fromLatin1(signingInput + '.' + base64Url(hmacSha256(secret_, signingInput)));
}

std::optional<qint64> TokenService::verifyAccess(const QString& token) const {
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3) return std::nullopt;
    const QByteArray expected = base64Url(hmacSha256(secret_, parts[0] + '.' + parts[1]));
    // Constant-time comparison of the signatures.
    if (expected.size() != parts[2].size()) return std::nullopt;
    char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) diff |= char(expected[i] ^ parts[2][i]);
    if (diff != 0) return std::nullopt;

    const auto decoded = QByteArray::fromBase64Encoding(parts[1], kB64);
    if (!decoded) return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(*decoded).object();
    if (claims.value("n").toInteger() < firstValidSerial_) return std::nullopt;
    if (claims.value("exp").toInteger() * 1000 <= clock_.nowMs()) return std::nullopt;
    bool ok = false;
    const qint64 userId = claims.value("sub").toString().toLongLong(&ok);
    if (!ok) return std::nullopt;
    if (!db_.scalar("SELECT 1 FROM users WHERE id = ?", {userId})) return std::nullopt;
    return userId;
}

QString TokenService::issueRefresh(qint64 userId) {
    const QString token = randomToken();
    db_.exec("INSERT INTO refresh_tokens (token_hash, user_id, created_at) VALUES (?, ?, ?)",
             {refreshHash(token), userId, clock_.nowMs()});
    return token;
}

TokenPair TokenService::issuePair(qint64 userId) {
    return {issueAccess(userId), issueRefresh(userId)};
}

std::optional<TokenPair> TokenService::rotate(const QString& refreshToken) {
    if (refreshToken.isEmpty()) return std::nullopt;
    const auto userId = db_.scalar("SELECT user_id FROM refresh_tokens WHERE token_hash = ?",
                                   {refreshHash(refreshToken)});
    if (!userId) return std::nullopt;
    revoke(refreshToken);
    return issuePair(*userId);
}

void TokenService::revoke(const QString& refreshToken) {
    db_.exec("DELETE FROM refresh_tokens WHERE token_hash = ?", {refreshHash(refreshToken)});
}

void TokenService::revokeAllOf(qint64 userId) {
    db_.exec("DELETE FROM refresh_tokens WHERE user_id = ?", {userId});
}

}  // namespace veltro::server
