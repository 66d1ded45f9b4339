// Access tokens (JWT-shaped, HMAC-SHA256 with the process secret) and rotating refresh tokens.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace veltro::server {

class Database;
class Clock;

struct TokenPair {
    QString accessToken;
    QString refreshToken;
};

class TokenService {
public:
    TokenService(Database& db, const Clock& clock, QByteArray secret, int lifetimeSeconds);

    QString issueAccess(qint64 userId);
    TokenPair issuePair(qint64 userId);
    // The user id of a valid, unexpired access token.
    std::optional<qint64> verifyAccess(const QString& token) const;
    // Consumes a refresh token and returns a fresh pair; nullopt for an unknown or used one.
    std::optional<TokenPair> rotate(const QString& refreshToken);
    void revoke(const QString& refreshToken);
    void revokeAllOf(qint64 userId);
    // Every access token issued until now stops being accepted.
    void expireIssuedTokens() { firstValidSerial_ = nextSerial_; }

private:
    QString issueRefresh(qint64 userId);

    Database& db_;
    const Clock& clock_;
    QByteArray secret_;
    int lifetimeSeconds_;
    qint64 nextSerial_ = 1;
    qint64 firstValidSerial_ = 1;
};

// Random bytes as base64url text (no padding).
QString randomToken(int bytes = 32);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);
QByteArray base64Url(const QByteArray& data);

}  // namespace veltro::server
