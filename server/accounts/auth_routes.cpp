/*
 * Serves registration, sign-in, token refresh and sign-out as JSON routes. Registration takes
 * three calls, each needing what the one before returned: register creates a code and returns a
 * requestId, verify trades requestId and code for a registration token, and complete trades that
 * token for a user row and a token pair. Pending codes, registration tokens and the times used for
 * rate limits live only in this object's hashes, so a restart forgets them. Sessions and their
 * tokens are left to ctx_.tokens.
 */
#include "accounts/auth_routes.h"

#include "accounts/users.h"
#include "auth/passwords.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "server_context.h"

#include <QRandomGenerator>

namespace veltro::server {

// Draws 0 to 999999 from the system generator and pads with zeros on the left, so 42 becomes
// "000042". Codes are compared as text, so the zeros matter.
QString sixDigitCode() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                    QChar(u'0'));
}

namespace {
// Passes the user as both subject and viewer, so userJson includes the private fields such as the
// e-mail address.
HttpResponse signedIn(ServerContext& ctx, qint64 userId) {
    const TokenPair pair = ctx.tokens.issuePair(userId);
    return HttpResponse::json(QJsonObject{{"accessToken", pair.accessToken},
                                          {"refreshToken", pair.refreshToken},
                                          {"user", userJson(ctx, userId, userId)}});
}

ApiError rateLimited() {
    return ApiError(429, QStringLiteral("rate_limited"), QStringLiteral("too many attempts"));
}
}  // namespace

void AuthRoutes::registerOn(Router& router) {
    router.add("POST", "/api/v1/auth/register", [this](HttpRequest& req) {
        const QString email = requireString(req.jsonObject(), "email").trimmed().toLower();
        if (!emailLooksValid(email)) throw badRequest(QStringLiteral("invalid e-mail address"));
        const qint64 now = ctx_.clock.nowMs();
        QList<qint64>& times = codeRequests_[email];
        // Keeps a sliding window of one minute: with the default limit of 10, the eleventh request
        // within it gets 429. A refused request is not recorded, so it does not prolong the wait.
        times.removeIf([now](qint64 t) { return t < now - 60'000; });
        if (times.size() >= maxCodeRequestsPerMinute) throw rateLimited();
        // Recorded before the lookup below, so requests for an address that is already registered
        // count too.
        times << now;
        if (ctx_.db.scalar("SELECT 1 FROM users WHERE email = ?", {email})) {
            throw ApiError(409, QStringLiteral("email_taken"),
                           QStringLiteral("this e-mail is already registered"));
        }
        const QString requestId = randomToken(16);
        const QString code = sixDigitCode();
        // Each request has its own entry, so a second request for the same address does not cancel
        // the first code.
        codes_.insert(requestId, {email, code, now + codeLifetimeMs});
        ctx_.lastEmailCodes.insert(email, code);
        qCInfo(lcServer).noquote() << "email code for" << email + u':' << code;
        return HttpResponse::json(QJsonObject{{"requestId", requestId}});
    });

    router.add("POST", "/api/v1/auth/verify", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString requestId = requireString(body, "requestId");
        const QString code = requireString(body, "code").trimmed();
        auto it = codes_.find(requestId);
        if (it == codes_.end()) {
            throw ApiError(400, QStringLiteral("invalid_code"), QStringLiteral("unknown request"));
        }
        if (it->expiresAt <= ctx_.clock.nowMs()) {
            codes_.erase(it);
            throw ApiError(400, QStringLiteral("code_expired"),
                           QStringLiteral("the code has expired"));
        }
        if (it->code != code) {
            // The fifth wrong code drops the entry; even the right code then gets "unknown
            // request" and registration has to start over.
            if (++it->attempts >= 5) codes_.erase(it);
            throw ApiError(400, QStringLiteral("invalid_code"), QStringLiteral("wrong code"));
        }
        const QString token = randomToken();
        // Copies the e-mail out before the erase below invalidates `it`. The token gets a full
        // lifetime of its own, 10 minutes by default, counted from now.
        registrations_.insert(token, {it->email, ctx_.clock.nowMs() + codeLifetimeMs});
        codes_.erase(it);
        return HttpResponse::json(QJsonObject{{"registrationToken", token}});
    });

    router.add("POST", "/api/v1/auth/complete", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString token = requireString(body, "registrationToken");
        const QString username = requireString(body, "username").trimmed();
        const QString password = requireString(body, "password");
        const QString name = requireString(body, "name").trimmed();
        // The token stays in the hash through the field checks below and is erased only after the
        // insert, so a client can correct a rejected username or password and send the same token
        // again.
        auto it = registrations_.find(token);
        if (it == registrations_.end()) {
            throw ApiError(400, QStringLiteral("invalid_token"),
                           QStringLiteral("unknown registration token"));
        }
        if (it->expiresAt <= ctx_.clock.nowMs()) {
            registrations_.erase(it);
            throw ApiError(400, QStringLiteral("code_expired"),
                           QStringLiteral("the registration has expired"));
        }
        if (!optionalBool(body, "acceptedTerms", false)) {
            throw badRequest(QStringLiteral("the terms must be accepted"));
        }
        if (!usernameIsValid(username)) {
            throw badRequest(QStringLiteral("username: 3 to 32 letters, digits or _"));
        }
        if (password.size() < 6) throw badRequest(QStringLiteral("password too short"));
        if (name.isEmpty() || name.size() > 128) throw badRequest(QStringLiteral("name required"));
        if (ctx_.db.scalar("SELECT 1 FROM users WHERE username = ?", {username})) {
            throw ApiError(409, QStringLiteral("username_taken"),
                           QStringLiteral("this username is taken"));
        }
        // Repeats the check made in register, because another registration for the same address
        // may have finished in the meantime.
        if (ctx_.db.scalar("SELECT 1 FROM users WHERE email = ?", {it->email})) {
            throw ApiError(409, QStringLiteral("email_taken"),
                           QStringLiteral("this e-mail is already registered"));
        }
        const qint64 userId = insertUser(ctx_, it->email, username, password, name);
        registrations_.erase(it);
        return signedIn(ctx_, userId);
    });

    router.add("POST", "/api/v1/auth/login", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString login = requireString(body, "login").trimmed();
        const QString password = requireString(body, "password");
        const auto userId = findUserByLogin(ctx_, login);
        // Per account (however it is named) and client, so a stranger elsewhere cannot lock the
        // owner out; the window expires, so nobody is locked out for good.
        const QString key =
            (userId ? idText(*userId) : login.toLower()) + u'|' + req.peer.toString();
        const qint64 now = ctx_.clock.nowMs();
        const qint64 windowStart = now - ctx_.options.failedLoginWindowMs;
        // Sweeps the entries of all accounts, not just this one, and drops those left empty, so
        // the hash does not keep a key for each login ever tried.
        failedLogins_.removeIf([windowStart](QHash<QString, QList<qint64>>::iterator it) {
            it->removeIf([windowStart](qint64 t) { return t <= windowStart; });
            return it->isEmpty();
        });
        // value() reads without creating an entry. At the limit even the correct password is
        // refused until older failures leave the window.
        if (failedLogins_.value(key).size() >= ctx_.options.maxFailedLogins) throw rateLimited();
        bool ok = false;
        if (userId) {
            Statement st(ctx_.db, "SELECT password_salt, password_hash FROM users WHERE id = ?");
            st.bind(*userId);
            ok = st.next() && passwordMatches(password, st.blob(0), st.blob(1));
        }
        // An unknown login and a wrong password end in the same answer, and both count as
        // failures.
        if (!ok) {
            failedLogins_[key] << now;
            throw ApiError(401, QStringLiteral("invalid_credentials"),
                           QStringLiteral("wrong login or password"));
        }
        failedLogins_.remove(key);
        return signedIn(ctx_, *userId);
    });

    router.add("POST", "/api/v1/auth/refresh", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const auto pair = ctx_.tokens.rotate(body.value("refreshToken").toString());
        if (!pair) {
            throw ApiError(401, QStringLiteral("invalid_refresh_token"),
                           QStringLiteral("the refresh token is unknown or used"));
        }
        return HttpResponse::json(
            QJsonObject{{"accessToken", pair->accessToken}, {"refreshToken", pair->refreshToken}});
    });

    router.add("POST", "/api/v1/auth/logout", [this](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        QStringList ended;
        if (const auto token = optionalString(body, "refreshToken")) {
            if (const auto session = ctx_.tokens.sessionOf(*token)) ended << *session;
        }
        // The bearer is optional here; a valid one belongs to the session that signs out.
        if (const auto grant = ctx_.tokens.verifyAccess(req.bearerToken()))
            ended << grant->sessionId;
        // Both tokens may name the same session, which is then listed twice; without either token
        // the list is empty and the answer is still ok.
        for (const QString& session : ended) ctx_.tokens.endSession(session);
        ctx_.closeSessionSockets(ended);
        return HttpResponse::ok();
    });
}

}  // namespace veltro::server
