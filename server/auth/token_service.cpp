/*
 * Issues signed access tokens and single-use refresh tokens, tied together by a session id. Access
 * tokens aren't stored: they are checked by signature, serial, expiry and the in-memory list of
 * ended sessions, plus a user lookup. Refresh tokens live in the database as hashes, and using one
 * replaces it with a new pair in the same session. Ending a session has to act on both sides,
 * deleting the refresh row and remembering the id until its access tokens have expired.
 */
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

QString TokenService::issueAccess(qint64 userId, const QString& sessionId) {
    const qint64 now = clock_.nowMs() / 1000;
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    // The times are in seconds. The serial n rises with each token, which lets expireIssuedTokens
    // refuse all earlier ones by moving a single threshold.
    const QJsonObject claims{{"sub", QString::number(userId)},
                             {"sid", sessionId},
                             {"iat", now},
                             {"exp", now + lifetimeSeconds_},
                             {"n", nextSerial_++}};
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // The signature covers the encoded text, so verification can recompute it without rebuilding
    // the JSON.
    const QByteArray signingInput = header + '.' + payload;
    return QString::fromLatin1(signingInput + '.' + base64Url(hmacSha256(secret_, signingInput)));
}

std::optional<AccessGrant> TokenService::verifyAccess(const QString& token) const {
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3) return std::nullopt;
    // The signature is checked before the payload is decoded, and with HMAC-SHA256 whatever the
    // header says.
    const QByteArray expected = base64Url(hmacSha256(secret_, parts[0] + '.' + parts[1]));
    // Constant-time comparison of the signatures.
    if (expected.size() != parts[2].size()) return std::nullopt;
    char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) diff |= char(expected[i] ^ parts[2][i]);
    if (diff != 0) return std::nullopt;

    const auto decoded = QByteArray::fromBase64Encoding(parts[1], kB64);
    if (!decoded) return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(*decoded).object();
    // A missing claim reads as 0, which is below the lowest threshold of 1, so the token is
    // refused. A missing expiry fails the next check in the same way.
    if (claims.value("n").toInteger() < firstValidSerial_) return std::nullopt;
    if (claims.value("exp").toInteger() * 1000 <= clock_.nowMs()) return std::nullopt;
    const QString sessionId = claims.value("sid").toString();
    if (sessionId.isEmpty() || endedSessions_.contains(sessionId)) return std::nullopt;
    bool ok = false;
    const qint64 userId = claims.value("sub").toString().toLongLong(&ok);
    if (!ok) return std::nullopt;
    if (!db_.scalar("SELECT 1 FROM users WHERE id = ?", {userId})) return std::nullopt;
    return AccessGrant{userId, sessionId};
}

QString TokenService::issueRefresh(qint64 userId, const QString& sessionId) {
    // Only the hash is stored, so the token itself can't be read back from the table later.
    const QString token = randomToken();
    db_.exec(
        "INSERT INTO refresh_tokens (token_hash, user_id, session_id, created_at)"
        " VALUES (?, ?, ?, ?)",
        {refreshHash(token), userId, sessionId, clock_.nowMs()});
    return token;
}

TokenPair TokenService::issuePair(qint64 userId) {
    // Sixteen random bytes give a session id of 22 characters.
    return renewPair(userId, randomToken(16));
}

TokenPair TokenService::renewPair(qint64 userId, const QString& sessionId) {
    // Must come before issueRefresh, or it would delete the new token too. It leaves a session
    // with one working refresh token.
    db_.exec("DELETE FROM refresh_tokens WHERE session_id = ?", {sessionId});
    return {issueAccess(userId, sessionId), issueRefresh(userId, sessionId)};
}

std::optional<TokenPair> TokenService::rotate(const QString& refreshToken) {
    if (refreshToken.isEmpty()) return std::nullopt;
    Statement st(db_, "SELECT user_id, session_id FROM refresh_tokens WHERE token_hash = ?");
    st.bind(refreshHash(refreshToken));
    if (!st.next()) return std::nullopt;
    const qint64 userId = st.integer(0);
    const QString sessionId = st.text(1);
    // Consumes the token: presenting it again finds no row and returns nullopt.
    db_.exec("DELETE FROM refresh_tokens WHERE token_hash = ?", {refreshHash(refreshToken)});
    return renewPair(userId, sessionId);
}

std::optional<QString> TokenService::sessionOf(const QString& refreshToken) {
    // Only looks the token up; unlike rotate, it leaves it usable.
    Statement st(db_, "SELECT session_id FROM refresh_tokens WHERE token_hash = ?");
    st.bind(refreshHash(refreshToken));
    if (!st.next()) return std::nullopt;
    return st.text(0);
}

void TokenService::endSession(const QString& sessionId) {
    const qint64 now = clock_.nowMs();
    // Drops entries whose access tokens have all expired. With a lifetime of 900 s, a session
    // ended at 1,000,000 ms is forgotten once the clock passes 1,900,000.
    endedSessions_.removeIf([this, now](QHash<QString, qint64>::iterator ended) {
        return ended.value() + lifetimeSeconds_ * 1000LL < now;
    });
    endedSessions_.insert(sessionId, now);
    db_.exec("DELETE FROM refresh_tokens WHERE session_id = ?", {sessionId});
}

QStringList TokenService::endSessionsOf(qint64 userId, const QString& keep) {
    QStringList ended;
    Statement st(db_,
                 "SELECT DISTINCT session_id FROM refresh_tokens WHERE user_id = ? AND"
                 " session_id <> ?");
    st.bind(userId).bind(keep);
    while (st.next()) ended << st.text(0);
    // Runs after the query has been read to its end, since endSession deletes rows from the same
    // table.
    for (const QString& sessionId : ended) endSession(sessionId);
    return ended;
}

}  // namespace veltro::server
