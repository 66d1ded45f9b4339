/*
 * Turns user rows into JSON for a given viewer, finds and inserts users, and validates usernames,
 * e-mail addresses and ids taken from request text. The validators only answer true or false,
 * while userJson and parseId throw a not-found error, so their callers need no check of their own.
 */
#include "accounts/users.h"

#include "auth/passwords.h"
#include "http/api_error.h"
#include "server_context.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace veltro::server {

namespace {
QJsonValue textOrNull(const Statement& st, int column) {
    return st.isNull(column) ? QJsonValue(QJsonValue::Null) : QJsonValue(st.text(column));
}
}  // namespace

QJsonObject userJson(ServerContext& ctx, qint64 userId, qint64 viewerId) {
    // The column numbers below follow the order of this SELECT, from 0 for email to 11 for
    // last_seen_at, so a column added in the middle shifts them.
    Statement st(
        ctx.db,
        "SELECT email, username, name, avatar_key, bio, phone, public_email, phone_e164,"
        " phone_verified, phone_discoverable, is_admin, last_seen_at FROM users WHERE id = ?");
    st.bind(userId);
    if (!st.next()) throw notFound(QStringLiteral("no such user"));
    const bool self = userId == viewerId;
    const bool discoverable = st.integer(9) != 0;
    const bool online = st.isNull(11);  // no last-seen time while a socket is authenticated
    // Hidden fields stay in the object: other viewers get an empty e-mail and a null phone, and
    // phoneE164 only if its owner is discoverable.
    QJsonObject user{
        {"id", idText(userId)},
        {"email", self ? st.text(0) : QString()},
        {"username", st.text(1)},
        {"name", st.text(2)},
        {"avatarKey", textOrNull(st, 3)},
        {"bio", textOrNull(st, 4)},
        {"phone", self ? textOrNull(st, 5) : QJsonValue(QJsonValue::Null)},
        {"publicEmail", textOrNull(st, 6)},
        {"phoneE164", self || discoverable ? textOrNull(st, 7) : QJsonValue(QJsonValue::Null)},
        {"isAdmin", st.integer(10) != 0},
        {"online", online},
    };
    if (self) {
        user.insert("phoneVerified", st.integer(8) != 0);
        user.insert("phoneDiscoverable", discoverable);
    }
    if (!online) user.insert("lastSeenAt", isoTime(st.integer(11)));
    return user;
}

bool userExists(ServerContext& ctx, qint64 userId) {
    return ctx.db.scalar("SELECT 1 FROM users WHERE id = ?", {userId}).has_value();
}

std::optional<qint64> findUserByLogin(ServerContext& ctx, const QString& login) {
    QString key = login.trimmed();
    if (key.startsWith(u'@')) key.remove(0, 1);
    if (key.isEmpty()) return std::nullopt;
    // One key serves both columns: usernameIsValid allows no "@" and emailLooksValid requires one,
    // so an address cannot pass for a username.
    return ctx.db.scalar("SELECT id FROM users WHERE email = ? OR username = ?", {key, key});
}

qint64 insertUser(ServerContext& ctx, const QString& email, const QString& username,
                  const QString& password, const QString& name) {
    const PasswordHash hash = hashPassword(password);
    // last_seen_at starts at the current time, because userJson reads NULL there as online.
    ctx.db.exec(
        "INSERT INTO users (email, username, name, password_salt, password_hash, last_seen_at,"
        " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {email, username, name, hash.salt, hash.hash, ctx.clock.nowMs(), ctx.clock.nowMs()});
    return ctx.db.lastInsertId();
}

bool usernameIsValid(const QString& username) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{3,32}$"));
    return pattern.match(username).hasMatch();
}

bool emailLooksValid(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

qint64 parseId(const QString& text, const QString& what) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Zero, negative, overflowing and non-numeric ids all get the same not-found error, so "0" and
    // "abc" both end here.
    if (!ok || id <= 0) throw notFound(QStringLiteral("no such %1").arg(what));
    return id;
}

}  // namespace veltro::server
