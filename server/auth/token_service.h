// Access tokens (JWT-shaped, HMAC-SHA256 with the process secret) and rotating refresh tokens.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltro::server {

class Database;
class Clock;

struct TokenPair {
    QString accessToken;
    QString refreshToken;
};

// Who an access token speaks for. A session is one sign-in: it keeps its id through refreshes
// and ends at sign-out, a password change on another device, or the account's deletion.
struct AccessGrant {
    qint64 userId = 0;
    QString sessionId;
};

class TokenService {
public:
    TokenService(Database& db, const Clock& clock, QByteArray secret, int lifetimeSeconds);

    // A fresh pair in a new session.
    TokenPair issuePair(qint64 userId);
    // A fresh pair that continues `sessionId`; its earlier refresh token stops working.
    TokenPair renewPair(qint64 userId, const QString& sessionId);
    // The grant of a valid, unexpired access token of a session that has not ended.
    std::optional<AccessGrant> verifyAccess(const QString& token) const;
    // Consumes a refresh token and returns a fresh pair; nullopt for an unknown or used one.
    std::optional<TokenPair> rotate(const QString& refreshToken);
    // The session a refresh token belongs to.
    std::optional<QString> sessionOf(const QString& refreshToken);
    // Its refresh token and access tokens stop working.
    void endSession(const QString& sessionId);
    // Ends every session of the user but `keep`; returns the ended ones.
    QStringList endSessionsOf(qint64 userId, const QString& keep = {});
    // Every access token issued until now stops being accepted.
    void expireIssuedTokens() { firstValidSerial_ = nextSerial_; }

private:
    QString issueAccess(qint64 userId, const QString& sessionId);
    QString issueRefresh(qint64 userId, const QString& sessionId);

    Database& db_;
    const Clock& clock_;
    QByteArray secret_;
    int lifetimeSeconds_;
    qint64 nextSerial_ = 1;
    qint64 firstValidSerial_ = 1;
    // Ended session -> when (ms); kept while its access tokens could still be unexpired.
    QHash<QString, qint64> endedSessions_;
};

// Random bytes as base64url text (no padding).
QString randomToken(int bytes = 32);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);
QByteArray base64Url(const QByteArray& data);

}  // namespace veltro::server
