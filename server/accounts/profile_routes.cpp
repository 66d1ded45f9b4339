/*
 * Serves the signed-in user's own profile, password, account deletion and phone number, plus
 * search and lookup of other users. Profile reads are answered through userJson, which hides
 * private fields when viewer and user differ. Linking a phone takes two calls: request-code keeps
 * one pending code per user in phoneCodes_, and verify checks it and marks the number as verified.
 * The free-text phone set by PATCH is a separate column and plays no part in that.
 */
#include "accounts/profile_routes.h"

#include "accounts/auth_routes.h"
#include "accounts/users.h"
#include "auth/passwords.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "media/media_routes.h"
#include "server_context.h"

namespace veltro::server {

// Keeps the digits and puts one "+" in front: "12 34-56.78" and "+12345678" both give "+12345678".
// No country code is added, so a national number is taken as it was typed.
QString normalisedPhone(const QString& phone) {
    QString digits;
    for (const QChar c : phone.trimmed()) {
        if (c.isDigit()) {
            digits += c;
        } else if (c == u'+' && digits.isEmpty()) {
            // A plus sign is only skipped before the first digit; later, as in "12+345678", it
            // falls through to the check below and the whole text is rejected.
            continue;
        } else if (!QStringLiteral(" -.()").contains(c)) {
            return {};
        }
    }
    if (digits.size() < 7 || digits.size() > 15) return {};
    return u'+' + digits;
}

namespace {
// Throws unless the password matches the stored hash; a missing user row is treated like a wrong
// password.
void checkPassword(ServerContext& ctx, qint64 userId, const QString& password) {
    Statement st(ctx.db, "SELECT password_salt, password_hash FROM users WHERE id = ?");
    st.bind(userId);
    if (!st.next() || !passwordMatches(password, st.blob(0), st.blob(1))) {
        // 403, not 401: a 401 would make the client refresh its token and retry.
        throw ApiError(403, QStringLiteral("invalid_credentials"),
                       QStringLiteral("wrong password"));
    }
}

// An empty text becomes a QVariant without a value, Qt's usual form of SQL NULL; PATCH uses this
// to clear optional fields.
QVariant textOrNull(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}
}  // namespace

// The handlers capture `this` and share its hashes, so this object must outlive every use of the
// router.
void ProfileRoutes::registerOn(Router& router) {
    router.add("GET", "/api/v1/users/me", [this](HttpRequest& req) {
        return HttpResponse::json(userJson(ctx_, req.userId, req.userId));
    });

    router.add("PATCH", "/api/v1/users/me", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        // Each field is updated only if the body contains it. All updates share one transaction: a
        // bad phone throws before the commit, so a name changed earlier in the same request is not
        // committed either.
        Transaction tx(ctx_.db);
        if (body.contains("name")) {
            const QString name = requireString(body, "name").trimmed();
            if (name.isEmpty() || name.size() > 128)
                throw badRequest(QStringLiteral("name required"));
            ctx_.db.exec("UPDATE users SET name = ? WHERE id = ?", {name, req.userId});
        }
        if (body.contains("bio")) {
            const QString bio = optionalString(body, "bio").value_or(QString()).trimmed();
            if (bio.size() > 500) throw badRequest(QStringLiteral("bio too long"));
            ctx_.db.exec("UPDATE users SET bio = ? WHERE id = ?", {textOrNull(bio), req.userId});
        }
        if (body.contains("avatarKey")) {
            const QString key = optionalString(body, "avatarKey").value_or(QString());
            if (!key.isEmpty()) acceptedAttachment(ctx_, key, req.userId, AttachmentUse::Own);
            ctx_.db.exec("UPDATE users SET avatar_key = ? WHERE id = ?",
                         {textOrNull(key), req.userId});
        }
        if (body.contains("phone")) {
            const QString phone = optionalString(body, "phone").value_or(QString()).trimmed();
            // Normalisation only validates here; the column keeps the number as the user typed it,
            // and phone_e164 is left alone.
            if (!phone.isEmpty() && normalisedPhone(phone).isEmpty()) {
                throw badRequest(QStringLiteral("phone: not a phone number"));
            }
            ctx_.db.exec("UPDATE users SET phone = ? WHERE id = ?",
                         {textOrNull(phone), req.userId});
        }
        if (body.contains("publicEmail")) {
            const QString email = optionalString(body, "publicEmail").value_or(QString()).trimmed();
            if (!email.isEmpty() && !emailLooksValid(email)) {
                throw badRequest(QStringLiteral("publicEmail: not an e-mail address"));
            }
            ctx_.db.exec("UPDATE users SET public_email = ? WHERE id = ?",
                         {textOrNull(email), req.userId});
        }
        if (body.contains("phoneDiscoverable")) {
            ctx_.db.exec("UPDATE users SET phone_discoverable = ? WHERE id = ?",
                         {optionalBool(body, "phoneDiscoverable", false), req.userId});
        }
        tx.commit();
        return HttpResponse::json(userJson(ctx_, req.userId, req.userId));
    });

    router.add("POST", "/api/v1/users/me/password", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString current = requireString(body, "currentPassword");
        const QString next = requireString(body, "newPassword");
        checkPassword(ctx_, req.userId, current);
        if (next.size() < 6) throw badRequest(QStringLiteral("password too short"));
        const PasswordHash hash = hashPassword(next);
        // Stored before any session is ended: if this throws, the sessions stay as they are.
        ctx_.db.exec("UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?",
                     {hash.salt, hash.hash, req.userId});
        // Other devices must sign in again; this one goes on with a fresh pair.
        ctx_.closeSessionSockets(ctx_.tokens.endSessionsOf(req.userId, req.sessionId));
        const TokenPair pair = ctx_.tokens.renewPair(req.userId, req.sessionId);
        return HttpResponse::json(
            QJsonObject{{"accessToken", pair.accessToken}, {"refreshToken", pair.refreshToken}});
    });

    router.add("DELETE", "/api/v1/users/me", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        checkPassword(ctx_, req.userId, body.value("password").toString());
        ctx_.closeSessionSockets(ctx_.tokens.endSessionsOf(req.userId));
        ctx_.db.exec("DELETE FROM users WHERE id = ?", {req.userId});
        // A pending code lives in memory, so deleting the row does not remove it.
        phoneCodes_.remove(req.userId);
        return HttpResponse::ok();
    });

    router.add("POST", "/api/v1/users/me/phone/request-code", [this](HttpRequest& req) {
        const QString phone = requireString(req.jsonObject(), "phone").trimmed();
        const QString e164 = normalisedPhone(phone);
        if (e164.isEmpty()) throw badRequest(QStringLiteral("phone: not a phone number"));
        const qint64 now = ctx_.clock.nowMs();
        QList<qint64>& times = phoneRequests_[req.userId];
        times.removeIf([now](qint64 t) { return t < now - 60'000; });
        if (times.size() >= maxPhoneRequestsPerMinute) {
            throw ApiError(429, QStringLiteral("rate_limited"), QStringLiteral("too many codes"));
        }
        // Only a number verified by another account blocks the request; users may verify their own
        // number again, and unverified claims do not count.
        if (ctx_.db.scalar(
                "SELECT 1 FROM users WHERE phone_e164 = ? AND phone_verified = 1 AND id <> ?",
                {e164, req.userId})) {
            throw ApiError(409, QStringLiteral("phone_taken"),
                           QStringLiteral("this number belongs to another account"));
        }
        times << now;
        const QString code = sixDigitCode();
        // One entry per user: a new request replaces the old code and starts the attempts at zero.
        phoneCodes_.insert(req.userId, {e164, code, now + codeLifetimeMs});
        // Kept under the number as typed and as normalised, so a lookup by either form finds the
        // code.
        ctx_.lastPhoneCodes.insert(phone, code);
        ctx_.lastPhoneCodes.insert(e164, code);
        qCInfo(lcServer).noquote() << "phone code for" << e164 + u':' << code;
        return HttpResponse::ok();
    });

    router.add("POST", "/api/v1/users/me/phone/verify", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString code = requireString(body, "code").trimmed();
        const bool discoverable = optionalBool(body, "discoverable", false);
        auto it = phoneCodes_.find(req.userId);
        if (it == phoneCodes_.end()) {
            throw ApiError(400, QStringLiteral("invalid_code"),
                           QStringLiteral("no code was requested"));
        }
        if (it->expiresAt <= ctx_.clock.nowMs()) {
            phoneCodes_.erase(it);
            throw ApiError(400, QStringLiteral("code_expired"),
                           QStringLiteral("the code has expired"));
        }
        if (it->code != code) {
            // The fifth wrong code removes the entry, after which verify answers that no code was
            // requested.
            if (++it->attempts >= 5) phoneCodes_.erase(it);
            throw ApiError(400, QStringLiteral("invalid_code"), QStringLiteral("wrong code"));
        }
        // Copied because the erase below invalidates `it`. The code is used up even if the number
        // turns out to be taken.
        const QString e164 = it->e164;
        phoneCodes_.erase(it);
        // Checked again, since another account may have verified the same number after the code
        // was requested.
        if (ctx_.db.scalar(
                "SELECT 1 FROM users WHERE phone_e164 = ? AND phone_verified = 1 AND id <> ?",
                {e164, req.userId})) {
            throw ApiError(409, QStringLiteral("phone_taken"),
                           QStringLiteral("this number belongs to another account"));
        }
        ctx_.db.exec(
            "UPDATE users SET phone_e164 = ?, phone_verified = 1, phone_discoverable = ?"
            " WHERE id = ?",
            {e164, discoverable, req.userId});
        return HttpResponse::ok();
    });

    router.add("DELETE", "/api/v1/users/me/phone", [this](HttpRequest& req) {
        // Clears the linked number with both its flags; the free-text phone column keeps its
        // value.
        ctx_.db.exec(
            "UPDATE users SET phone_e164 = NULL, phone_verified = 0, phone_discoverable = 0"
            " WHERE id = ?",
            {req.userId});
        return HttpResponse::ok();
    });

    router.add("GET", "/api/v1/users/search", [this](HttpRequest& req) {
        const QString q = req.queryText("q").trimmed();
        QJsonArray users;
        if (q.isEmpty()) return HttpResponse::json(users);
        QString key = q.startsWith(u'@') ? q.mid(1) : q;
        // Makes the wildcards literal, so "a_b" is searched as "a\_b". The backslash has to come
        // first; otherwise the ones added for % and _ would be doubled.
        key.replace(u'\\', QLatin1String("\\\\"))
            .replace(u'%', QLatin1String("\\%"))
            .replace(u'_', QLatin1String("\\_"));
        // Matches the start of a username, any part of a name, or a whole phone number whose owner
        // allows it to be found.
        Statement st(
            ctx_.db,
            "SELECT id FROM users WHERE username LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\'"
            " OR (phone_discoverable = 1 AND phone_e164 = ?) ORDER BY username LIMIT 50");
        st.bind(key + u'%').bind(u'%' + key + u'%').bind(normalisedPhone(q));
        while (st.next()) users.append(userJson(ctx_, st.integer(0), req.userId));
        return HttpResponse::json(users);
    });

    router.add("GET", "/api/v1/users/{}", [this](HttpRequest& req) {
        // "me" is not a number, so parseId would answer with a not-found error if the request
        // reached it.
        if (req.args[0] == QLatin1String("me")) {
            return HttpResponse::json(userJson(ctx_, req.userId, req.userId));
        }
        return HttpResponse::json(userJson(ctx_, parseId(req.args[0], "user"), req.userId));
    });
}

}  // namespace veltro::server
