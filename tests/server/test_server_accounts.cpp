// Accounts over real HTTP: envelope, bearer checks, registration, sign-in, token rotation.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <QtTest>

#include <sqlite3.h>

using namespace veltro::server;
using namespace veltro::server::testing;

// Runs against a real server object over HTTP and WebSocket. init() gives each test, and each row
// of a data table, its own server, client and account, so a test may spend tokens, change the
// password or delete the account without touching the next one.
class TestServerAccounts : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that a test can replace the server with one started under other options;
    // the client must then be rebuilt for the new origin.
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;
    // The account init() creates directly on the server, with an access and a refresh token ready
    // for use.
    TestAccount alice;

    QString registerUser(const QString& email, const QString& username) {
        const auto reg = http->call("POST", "/auth/register", QJsonObject{{"email", email}});
        const QString code = server->lastEmailCode(email);
        const auto verified =
            http->call("POST", "/auth/verify",
                       QJsonObject{{"requestId", reg.object().value("requestId")}, {"code", code}});
        const auto done = http->call(
            "POST", "/auth/complete",
            QJsonObject{{"registrationToken", verified.object().value("registrationToken")},
                        {"username", username},
                        {"password", "secret123"},
                        {"name", "Name"},
                        {"acceptedTerms", true}});
        return done.object().value("accessToken").toString();
    }

    // Alice signed in twice (two devices), each with a socket.
    struct Device {
        QString access;
        QString refresh;
        // Null when the socket could not be opened or its token was refused.
        std::unique_ptr<WsClient> ws;
    };
    // Signs in with the password init() set, so it must run before a test changes that password or
    // deletes the account. The login starts a session apart from the one in `alice`.
    Device secondDevice() {
        const auto login = http->call("POST", "/auth/login",
                                      QJsonObject{{"login", "alice"}, {"password", "alice-pass"}});
        return {login.object().value("accessToken").toString(),
                login.object().value("refreshToken").toString(),
                socketFor(login.object().value("accessToken").toString())};
    }
    // Returns null both when the connection fails and when the server refuses the token, so tests
    // use it to prove a token works and also to prove it no longer does.
    std::unique_ptr<WsClient> socketFor(const QString& access) {
        auto ws = std::make_unique<WsClient>(server->origin());
        // open() must come first: authenticate() sends on the socket that open() creates.
        if (!ws->open() ||
            ws->authenticate(access).value("type").toString() != QLatin1String("auth_ok"))
            return nullptr;
        return ws;
    }
    // Asks for the user's own profile, a route that answers 401 without a valid token.
    bool signedIn(const QString& access) {
        return http->call("GET", "/users/me", {}, access).status == 200;
    }
    // Success spends the token, because refreshing rotates it. Call it once for a token, after the
    // checks that still need that token.
    bool refreshes(const QString& refresh) {
        return http->call("POST", "/auth/refresh", QJsonObject{{"refreshToken", refresh}}).status ==
               200;
    }

private slots:
    void init() {
        server = std::make_unique<StandInServer>();
        // The server is started before its origin is read for the client and before the account is
        // created.
        QVERIFY2(server->start(), qPrintable(server->errorString()));
        http = std::make_unique<HttpClient>(server->origin());
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
    }
    void cleanup() {
        // The client goes before the server it talks to.
        http.reset();
        server.reset();
    }

    // The rows hold a flag instead of a token, and the test body picks the token of the account
    // made for that row.
    void envelopeForBadRequests_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown route")
            << QByteArray("GET") << "/nothing-here" << QByteArray() << true << 404 << "not_found";
        // The path becomes /api/v1/../x, which leads out of /api/v1. No token is sent, and the
        // answer must still be 404 rather than 401.
        QTest::newRow("unknown route outside api")
            << QByteArray("GET") << "/../x" << QByteArray() << false << 404 << "not_found";
        QTest::newRow("no token") << QByteArray("GET") << "/users/me" << QByteArray() << false
                                  << 401 << "unauthorized";
        // The route exists and the token is valid, so the answer names the method and is not a
        // 404.
        QTest::newRow("wrong method") << QByteArray("PUT") << "/users/me" << QByteArray("{}")
                                      << true << 405 << "method_not_allowed";
        QTest::newRow("body not json") << QByteArray("POST") << "/auth/register"
                                       << QByteArray("{oops") << false << 400 << "bad_json";
        // An array is valid JSON, but a request body has to be an object, so it gets the same code
        // as broken JSON.
        QTest::newRow("body an array") << QByteArray("POST") << "/auth/login" << QByteArray("[]")
                                       << false << 400 << "bad_json";
        QTest::newRow("email missing") << QByteArray("POST") << "/auth/register" << QByteArray("{}")
                                       << false << 400 << "validation_error";
        QTest::newRow("email malformed")
            << QByteArray("POST") << "/auth/register" << QByteArray(R"({"email":"nope"})") << false
            << 400 << "validation_error";
        // The field types are checked before the credentials: a number as login gives 400, not
        // 401.
        QTest::newRow("login wrong type")
            << QByteArray("POST") << "/auth/login" << QByteArray(R"({"login":5,"password":"x"})")
            << false << 400 << "validation_error";
        QTest::newRow("wrong password") << QByteArray("POST") << "/auth/login"
                                        << QByteArray(R"({"login":"alice","password":"bad"})")
                                        << false << 401 << "invalid_credentials";
        // Same status and code as for a wrong password, so the answer does not tell whether the
        // account exists.
        QTest::newRow("unknown login") << QByteArray("POST") << "/auth/login"
                                       << QByteArray(R"({"login":"nobody","password":"x"})")
                                       << false << 401 << "invalid_credentials";
        // An unknown request id is answered like a wrong code.
        QTest::newRow("verify unknown request")
            << QByteArray("POST") << "/auth/verify"
            << QByteArray(R"({"requestId":"x","code":"123456"})") << false << 400 << "invalid_code";
        QTest::newRow("unknown user")
            << QByteArray("GET") << "/users/999" << QByteArray() << true << 404 << "not_found";
        // An id that is not a number is treated as a user that does not exist, not as a malformed
        // request.
        QTest::newRow("non-decimal user id")
            << QByteArray("GET") << "/users/abc" << QByteArray() << true << 404 << "not_found";
        QTest::newRow("profile bad phone")
            << QByteArray("PATCH") << "/users/me" << QByteArray(R"({"phone":"call me"})") << true
            << 400 << "validation_error";
        QTest::newRow("profile bad email")
            << QByteArray("PATCH") << "/users/me" << QByteArray(R"({"publicEmail":"x@"})") << true
            << 400 << "validation_error";
        QTest::newRow("profile bio not text")
            << QByteArray("PATCH") << "/users/me" << QByteArray(R"({"bio":5})") << true << 400
            << "validation_error";
        // The bearer token is valid here and only the password in the body is wrong, hence 403;
        // 401 would tell the client that its token is no good.
        QTest::newRow("password change wrong")
            << QByteArray("POST") << "/users/me/password"
            << QByteArray(R"({"currentPassword":"bad","newPassword":"newpass1"})") << true << 403
            << "invalid_credentials";
        QTest::newRow("delete wrong password")
            << QByteArray("DELETE") << "/users/me" << QByteArray(R"({"password":""})") << true
            << 403 << "invalid_credentials";
        QTest::newRow("phone not a number")
            << QByteArray("POST") << "/users/me/phone/request-code"
            << QByteArray(R"({"phone":"12ab5"})") << true << 400 << "validation_error";
        // No code was requested for this account before, so there is nothing the given code could
        // match.
        QTest::newRow("phone verify without code")
            << QByteArray("POST") << "/users/me/phone/verify"
            << QByteArray(R"({"code":"1234","discoverable":false})") << true << 400
            << "invalid_code";
    }
    void envelopeForBadRequests() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        QFETCH(QString, code);
        // callRaw() sends the bytes as they stand; call() takes a JSON value and could not carry a
        // body such as "{oops".
        const auto r = http->callRaw(method, http->api(path), body, "application/json",
                                     withToken ? alice.accessToken : QString());
        QCOMPARE(r.status, status);
        QVERIFY(r.contentType.startsWith("application/json"));
        QCOMPARE(r.errorCode(), code);
        // The message only has to be text, so its wording may change; clients rely on the code.
        QVERIFY(r.object().value("error").toObject().value("message").isString());
    }

    void invalidBearerIsRefused_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("two parts") << "a.b";
        QString forged = alice.accessToken;
        // Changes the last character but one. The last character of unpadded base64url can hold
        // spare bits, so a change there might decode to the same signature; the one before it
        // counts in full.
        forged[forged.size() - 2] = forged[forged.size() - 2] == u'A' ? u'B' : u'A';
        QTest::newRow("bad signature") << forged;
        const QStringList parts = alice.accessToken.split(u'.');
        // A payload in the right form with an expiry far ahead, joined to the signature of another
        // payload. It must fail on the signature, not on its age or shape.
        const QByteArray otherPayload =
            QByteArray(R"({"sub":"1","exp":99999999999,"n":1})")
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        QTest::newRow("changed payload")
            << parts[0] + u'.' + QString::fromLatin1(otherPayload) + u'.' + parts[2];
    }
    void invalidBearerIsRefused() {
        QFETCH(QString, token);
        const auto r = http->call("GET", "/users/me", {}, token);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.errorCode(), QStringLiteral("unauthorized"));
    }

    void accessTokenIsJwtShapedWithExp() {
        const QStringList parts = alice.accessToken.split(u'.');
        QCOMPARE(parts.size(), 3);
        // The middle part is base64url without padding, which fromBase64() accepts.
        const auto payload =
            QJsonDocument::fromJson(
                QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
                .object();
        QCOMPARE(payload.value("sub").toString(), alice.id);
        const qint64 exp = payload.value("exp").toInteger();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The clock is read after the token was issued, so the time left can only have shrunk. The
        // bounds accept 801 to 901 seconds, which leaves room for a slow run.
        QVERIFY(exp > now + 800 && exp <= now + 901);
    }

    void shortTokenLifetimeIsHonoured() {
        // A second server with its own options runs beside the one from init(), which takes no
        // part here.
        StandInServer shortLived;
        ServerOptions options;
        options.accessTokenLifetimeSeconds = 1;
        QVERIFY(shortLived.start(options));
        const auto account = shortLived.createAccount("b@veltro.test", "bob", "bob-pass", "Bob");
        const auto payload =
            QJsonDocument::fromJson(
                QByteArray::fromBase64(account.accessToken.split(u'.')[1].toLatin1(),
                                       QByteArray::Base64UrlEncoding))
                .object();
        // Reads the expiry from the token instead of waiting for it. The clock only moves on after
        // the issue, so a lifetime of one second cannot exceed this bound.
        QVERIFY(payload.value("exp").toInteger() <= QDateTime::currentSecsSinceEpoch() + 1);
    }

    void registrationFlow() {
        const auto reg =
            http->call("POST", "/auth/register", QJsonObject{{"email", "  New@Veltro.test "}});
        QCOMPARE(reg.status, 200);
        const QString requestId = reg.object().value("requestId").toString();
        QVERIFY(!requestId.isEmpty());
        const QString code = server->lastEmailCode("new@veltro.test");
        QCOMPARE(code.size(), 6);

        // Picks a code sure to differ from the real one: if that happens to be 000000, 111111 is
        // sent.
        const QString wrong = code == "000000" ? "111111" : "000000";
        QCOMPARE(http->call("POST", "/auth/verify",
                            QJsonObject{{"requestId", requestId}, {"code", wrong}})
                     .errorCode(),
                 QStringLiteral("invalid_code"));
        // The right code must still work after the wrong guess, so one failed attempt does not use
        // up the request.
        const auto verified = http->call("POST", "/auth/verify",
                                         QJsonObject{{"requestId", requestId}, {"code", code}});
        QCOMPARE(verified.status, 200);
        const QString regToken = verified.object().value("registrationToken").toString();
        QVERIFY(!regToken.isEmpty());

        // The same registration token serves for the calls below. The refused ones must not spend
        // it, or the valid call after them would fail.
        auto complete = [&](const QString& username, bool terms) {
            return http->call("POST", "/auth/complete",
                              QJsonObject{{"registrationToken", regToken},
                                          {"username", username},
                                          {"password", "secret123"},
                                          {"name", " Newcomer "},
                                          {"acceptedTerms", terms}});
        };
        // User names are compared without regard to case: "ALICE" collides with the "alice" from
        // init().
        QCOMPARE(complete("ALICE", true).status, 409);
        QCOMPARE(complete("ALICE", true).errorCode(), QStringLiteral("username_taken"));
        QCOMPARE(complete("newcomer", false).errorCode(), QStringLiteral("validation_error"));
        QCOMPARE(complete("a b", true).errorCode(), QStringLiteral("validation_error"));
        const auto done = complete("newcomer", true);
        QCOMPARE(done.status, 200);
        QVERIFY(done.object().value("accessToken").isString());
        QVERIFY(done.object().value("refreshToken").isString());
        const QJsonObject user = done.object().value("user").toObject();
        QCOMPARE(user.value("email").toString(), QStringLiteral("new@veltro.test"));
        // The name was sent with spaces around it and is stored trimmed.
        QCOMPARE(user.value("name").toString(), QStringLiteral("Newcomer"));
        // The registration token is spent.
        QCOMPARE(complete("other", true).status, 400);

        // The e-mail address works as a login too, again with the spaces around it ignored.
        const auto login =
            http->call("POST", "/auth/login",
                       QJsonObject{{"login", " new@veltro.test "}, {"password", "secret123"}});
        QCOMPARE(login.status, 200);
        QCOMPARE(login.object().value("user").toObject().value("username").toString(),
                 QStringLiteral("newcomer"));
    }

    // Only the sign-in routes themselves go without a token; an escaped "/" cannot make a path
    // look like one of them.
    void bearerIsCheckedOffTheSignInRoutes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("needsToken");
        // api() keeps %2F escaped, so the server receives one path segment that contains "/auth/"
        // once decoded. Matching the decoded path would let the request through without a token.
        QTest::newRow("channel named like an auth path")
            << QByteArray("GET") << "/channels/x%2Fauth%2Fy" << true;
        QTest::newRow("user id with an auth path")
            << QByteArray("GET") << "/users/1%2Fauth%2F" << true;
        QTest::newRow("messages of an escaped chat id")
            << QByteArray("GET") << "/chats/1%2Fauth%2Flogin/messages" << true;
        QTest::newRow("sign-in") << QByteArray("POST") << "/auth/login" << false;
        QTest::newRow("registration") << QByteArray("POST") << "/auth/register" << false;
        QTest::newRow("sign-out") << QByteArray("POST") << "/auth/logout" << false;
    }
    void bearerIsCheckedOffTheSignInRoutes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, needsToken);
        const auto r = http->callRaw(method, http->api(path), "{}", "application/json");
        // Compares only whether the answer is 401. With the body "{}" a sign-in route may refuse
        // the request for another reason, which does not matter here.
        QCOMPARE(r.status == 401, needsToken);
        if (needsToken) QCOMPARE(r.errorCode(), QStringLiteral("unauthorized"));
    }

    void bearerIsIgnoredOnAuthPaths() {
        // A client may still attach an outdated token when it signs in again; that must not turn a
        // correct login into a 401.
        const auto r = http->call("POST", "/auth/login",
                                  QJsonObject{{"login", "alice"}, {"password", "alice-pass"}},
                                  "stale.bad.token");
        QCOMPARE(r.status, 200);
    }

    void refreshRotatesAndRefusesUsedTokens() {
        const auto first =
            http->call("POST", "/auth/refresh", QJsonObject{{"refreshToken", alice.refreshToken}});
        QCOMPARE(first.status, 200);
        const QString access = first.object().value("accessToken").toString();
        const QString refresh = first.object().value("refreshToken").toString();
        QVERIFY(!access.isEmpty());
        QVERIFY(refresh != alice.refreshToken);
        // The new access token is tried at once, before the refused refreshes below.
        QCOMPARE(http->call("GET", "/users/me", {}, access).status, 200);

        const auto reused =
            http->call("POST", "/auth/refresh", QJsonObject{{"refreshToken", alice.refreshToken}});
        QCOMPARE(reused.status, 401);
        const auto unknown =
            http->call("POST", "/auth/refresh", QJsonObject{{"refreshToken", "nope"}});
        QCOMPARE(unknown.status, 401);
        // A missing refresh token is answered with 401 like an unknown one, not with a validation
        // error.
        QCOMPARE(http->call("POST", "/auth/refresh", QJsonObject{}).status, 401);
        // The counter includes refused attempts: one success, then the reused, the unknown and the
        // missing token make 4.
        QCOMPARE(server->refreshCount(), 4);

        // The refresh token alone is enough to sign out; no bearer token is sent.
        QCOMPARE(http->call("POST", "/auth/logout", QJsonObject{{"refreshToken", refresh}}).status,
                 200);
        QCOMPARE(http->call("POST", "/auth/refresh", QJsonObject{{"refreshToken", refresh}}).status,
                 401);
    }

    void profileUpdateAndPassword() {
        const auto patched = http->call("PATCH", "/users/me",
                                        QJsonObject{{"name", " Alice A. "},
                                                    {"bio", "hi"},
                                                    {"phone", "+7 999 123-45-67"},
                                                    {"publicEmail", ""}},
                                        alice.accessToken);
        QCOMPARE(patched.status, 200);
        QCOMPARE(patched.object().value("name").toString(), QStringLiteral("Alice A."));
        QCOMPARE(patched.object().value("bio").toString(), QStringLiteral("hi"));
        // An empty public address clears the field: it comes back as null, not as an empty string.
        QVERIFY(patched.object().value("publicEmail").isNull());
        // A patch without fields is accepted.
        QCOMPARE(http->call("PATCH", "/users/me", QJsonObject{}, alice.accessToken).status, 200);
        const QString photo = server->createAttachment(alice.id, "jpeg bytes");
        // Sends the avatar alone, and the name set earlier must survive: fields left out of a
        // patch keep their values.
        const auto avatar =
            http->call("PATCH", "/users/me", QJsonObject{{"avatarKey", photo}}, alice.accessToken);
        QCOMPARE(avatar.object().value("avatarKey").toString(), photo);
        QCOMPARE(avatar.object().value("name").toString(), QStringLiteral("Alice A."));

        const auto changed =
            http->call("POST", "/users/me/password",
                       QJsonObject{{"currentPassword", "alice-pass"}, {"newPassword", "brand-new"}},
                       alice.accessToken);
        QCOMPARE(changed.status, 200);
        QVERIFY(changed.object().value("accessToken").isString());
        // The old refresh token no longer works; the new password does.
        QCOMPARE(
            http->call("POST", "/auth/refresh", QJsonObject{{"refreshToken", alice.refreshToken}})
                .status,
            401);
        QCOMPARE(http->call("POST", "/auth/login",
                            QJsonObject{{"login", "alice"}, {"password", "brand-new"}})
                     .status,
                 200);
    }

    void phoneLinking() {
        const auto asked =
            http->call("POST", "/users/me/phone/request-code",
                       QJsonObject{{"phone", " +7 (999) 000-11-22 "}}, alice.accessToken);
        QCOMPARE(asked.status, 200);
        const QString code = server->lastPhoneCode("+7 (999) 000-11-22");
        // The number is normalised before it is stored, so the spelling with brackets and dashes
        // and the plain "+79990001122" lead to the same code.
        QCOMPARE(code, server->lastPhoneCode("+79990001122"));
        QVERIFY(!code.isEmpty());
        QCOMPARE(http->call("POST", "/users/me/phone/verify",
                            QJsonObject{{"code", code}, {"discoverable", true}}, alice.accessToken)
                     .status,
                 200);
        auto me = http->call("GET", "/users/me", {}, alice.accessToken).object();
        QCOMPARE(me.value("phoneVerified").toBool(), true);
        QCOMPARE(me.value("phoneE164").toString(), QStringLiteral("+79990001122"));

        // Another account cannot take the number.
        const auto bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "Bob");
        // Alice has verified the number by now, and Bob is refused when he asks for a code, before
        // any code could be checked.
        const auto taken = http->call("POST", "/users/me/phone/request-code",
                                      QJsonObject{{"phone", "+79990001122"}}, bob.accessToken);
        QCOMPARE(taken.status, 409);
        QCOMPARE(taken.errorCode(), QStringLiteral("phone_taken"));

        QCOMPARE(http->call("DELETE", "/users/me/phone", {}, alice.accessToken).status, 200);
        // The profile is read again, since `me` holds the state from before the number was
        // removed.
        me = http->call("GET", "/users/me", {}, alice.accessToken).object();
        QCOMPARE(me.value("phoneVerified").toBool(), false);
    }

    void accountDeletion() {
        const auto deleted = http->call("DELETE", "/users/me",
                                        QJsonObject{{"password", "alice-pass"}}, alice.accessToken);
        QCOMPARE(deleted.status, 200);
        // The access token has not run out yet, but it stops working together with the account.
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 401);
        QCOMPARE(http->call("POST", "/auth/login",
                            QJsonObject{{"login", "alice"}, {"password", "alice-pass"}})
                     .status,
                 401);
    }

    void otherUsersSeeNoPrivateFields() {
        const auto bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "Bob");
        const auto seen = http->call("GET", "/users/" + alice.id, {}, bob.accessToken).object();
        QCOMPARE(seen.value("username").toString(), QStringLiteral("alice"));
        // A missing field and a null both read as an empty string, so either way of hiding the
        // address passes.
        QCOMPARE(seen.value("email").toString(), QString());
        const auto hits = http->call("GET", "/users/search?q=ali", {}, bob.accessToken);
        QCOMPARE(hits.array().size(), 1);
        // "%25" is an escaped "%". The search must take it literally: as a wildcard of an SQL LIKE
        // it would match names and return hits.
        QCOMPARE(http->call("GET", "/users/search?q=%25", {}, bob.accessToken).array().size(), 0);
    }

    void injectedFailuresAndExpiry() {
        // The fault covers the next two requests to this path; the third one below reaches the
        // real handler again.
        server->faults().failNext("/users/me", 2, 503, "gateway_unavailable");
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 503);
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).errorCode(),
                 QStringLiteral("gateway_unavailable"));
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 200);

        // This 401 is injected and the token itself stays valid, so the same token works on the
        // following call.
        server->faults().failNext("/users/me", 1, 401, "unauthorized");
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 401);
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 200);

        // Expires access tokens but leaves refresh tokens usable, which is how a client recovers.
        server->faults().expireTokensNow();
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 401);
        const auto fresh =
            http->call("POST", "/auth/refresh", QJsonObject{{"refreshToken", alice.refreshToken}});
        QCOMPARE(http->call("GET", "/users/me", {}, fresh.object().value("accessToken").toString())
                     .status,
                 200);
    }

    // The server has to find the session from either token alone, and also when both are sent.
    void signOutEndsThatSession_data() {
        QTest::addColumn<bool>("sendRefresh");
        QTest::addColumn<bool>("sendBearer");
        QTest::newRow("refresh token") << true << false;
        QTest::newRow("access token") << false << true;
        QTest::newRow("both, as the client sends them") << true << true;
    }
    void signOutEndsThatSession() {
        QFETCH(bool, sendRefresh);
        QFETCH(bool, sendBearer);
        // Both sockets are opened before the sign-out, so that the test sees one being closed and
        // the other left alone.
        auto first = socketFor(alice.accessToken);
        QVERIFY(first);
        Device second = secondDevice();
        QVERIFY(second.ws);

        // Without the refresh token the body is an empty object, and the bearer token is the only
        // hint to the session.
        const QJsonObject body =
            sendRefresh ? QJsonObject{{"refreshToken", alice.refreshToken}} : QJsonObject{};
        QCOMPARE(
            http->call("POST", "/auth/logout", body, sendBearer ? alice.accessToken : QString())
                .status,
            200);
        QVERIFY(!signedIn(alice.accessToken));
        QVERIFY(first->waitClosed());
        // The access token must be refused on a new socket as well as over HTTP.
        QVERIFY(!socketFor(alice.accessToken));
        // The close code can be read once the socket has closed. A policy violation tells the
        // client that it was shut out and did not just lose the connection.
        QCOMPARE(first->socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QVERIFY(!refreshes(alice.refreshToken));
        // The other device stays signed in.
        QVERIFY(signedIn(second.access));
        QVERIFY(second.ws->isOpen());
        // isOpen() reports only the local state of the socket; an answered ping shows that the
        // server still serves it.
        QCOMPARE(second.ws->request("ping").value("type").toString(), QStringLiteral("pong"));
        QVERIFY(refreshes(second.refresh));
    }

    void passwordChangeEndsTheOtherSessions() {
        auto first = socketFor(alice.accessToken);
        QVERIFY(first);
        // The password is changed from this second session, so the first one is the one that has
        // to end.
        Device second = secondDevice();
        const auto changed =
            http->call("POST", "/users/me/password",
                       QJsonObject{{"currentPassword", "alice-pass"}, {"newPassword", "brand-new"}},
                       second.access);
        QCOMPARE(changed.status, 200);
        QVERIFY(!signedIn(alice.accessToken));
        QVERIFY(first->waitClosed());
        QVERIFY(!refreshes(alice.refreshToken));
        // The device that changed it goes on, with the old access token until it stores the new.
        QCOMPARE(second.ws->request("ping").value("type").toString(), QStringLiteral("pong"));
        QVERIFY(signedIn(second.access));
        QVERIFY(signedIn(changed.object().value("accessToken").toString()));
        // The session goes on, but its old refresh token is replaced by the one in the answer. A
        // client that does not store the new token cannot refresh later.
        QVERIFY(!refreshes(second.refresh));
        QVERIFY(refreshes(changed.object().value("refreshToken").toString()));
    }

    void deletedAccountIsShutOut() {
        auto first = socketFor(alice.accessToken);
        QVERIFY(first);
        Device second = secondDevice();
        QCOMPARE(http->call("DELETE", "/users/me", QJsonObject{{"password", "alice-pass"}},
                            alice.accessToken)
                     .status,
                 200);
        QVERIFY(first->waitClosed());
        // Deletion ends both sessions, the one that asked for it and the other one.
        QVERIFY(second.ws->waitClosed());
        QVERIFY(!signedIn(second.access));
        QVERIFY(!socketFor(second.access));
        QVERIFY(!refreshes(second.refresh));
    }

    // Wrong passwords throttle one account from one client address for a window that expires.
    void wrongPasswordsThrottleThatClientForAWhile() {
        ServerOptions options;
        // Three failures are allowed within a window of 600 ms, short enough for the test to wait
        // until it has passed.
        options.maxFailedLogins = 3;
        options.failedLoginWindowMs = 600;
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start(options));
        // The new server has its own origin, so the client is rebuilt. The tokens in `alice`
        // belong to the replaced server and are not used in this test.
        http = std::make_unique<HttpClient>(server->origin());
        server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        // A second loopback address makes the server see another client. exchange() binds its
        // socket to it, which the other HTTP calls cannot do.
        const QHostAddress stranger("127.0.0.2");
        auto login = [&](const QString& name, const QString& password, const QHostAddress& from) {
            const QByteArray body =
                QJsonDocument(QJsonObject{{"login", name}, {"password", password}})
                    .toJson(QJsonDocument::Compact);
            // The request is written by hand because exchange() sends raw bytes. The length is
            // that of the UTF-8 body in bytes.
            return http->exchange(
                "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\n"
                "Content-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body,
                from);
        };
        // Every name of the account counts for it.
        for (const char* name : {"alice", "@alice", "Alice@Veltro.test"})
            QCOMPARE(login(name, "guess", stranger).errorCode(),
                     QStringLiteral("invalid_credentials"));
        // The three guesses have reached the limit, so even the correct password is refused: the
        // limit applies before the password counts.
        QCOMPARE(login("alice", "alice-pass", stranger).errorCode(),
                 QStringLiteral("rate_limited"));
        QCOMPARE(login("alice", "alice-pass", stranger).status, 429);
        // The owner, elsewhere, is not locked out.
        QCOMPARE(login("alice", "alice-pass", QHostAddress::LocalHost).status, 200);
        // Repeats the login until it succeeds or 5 seconds pass. The tries come in quick
        // succession, so a refused one must not restart the window, or it would never end.
        QTRY_COMPARE_WITH_TIMEOUT(login("alice", "alice-pass", stranger).status, 200, 5000);
    }

    void databaseFileSurvivesRestart() {
        // Declared before the servers and therefore destroyed after them, so the folder is not
        // removed while the database is in use.
        QTemporaryDir dir;
        ServerOptions options;
        options.databasePath = dir.filePath("server.db");
        {
            // The inner block destroys the first server before the second opens the same file, as
            // a restart would.
            StandInServer first;
            QVERIFY(first.start(options));
            first.createAccount("keep@veltro.test", "keeper", "keep-pass", "Keeper");
        }
        StandInServer second;
        QVERIFY(second.start(options));
        HttpClient client(second.origin());
        QCOMPARE(client
                     .call("POST", "/auth/login",
                           QJsonObject{{"login", "keeper"}, {"password", "keep-pass"}})
                     .status,
                 200);
    }

    // A file written before sessions and random attachment ids: its sign-ins and uploads
    // go on working.
    void olderDatabaseFileIsUpgraded() {
        QTemporaryDir dir;
        ServerOptions options;
        options.databasePath = dir.filePath("server.db");
        // Kept outside the block because its refresh token, issued by the first server, is used
        // against the second.
        TestAccount keeper;
        {
            StandInServer first;
            QVERIFY(first.start(options));
            keeper = first.createAccount("keep@veltro.test", "keeper", "keep-pass", "Keeper");
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(options.databasePath.toUtf8().constData(), &db), SQLITE_OK);
        // Takes the newer columns out of a current file to get the older layout. The index goes
        // first, since SQLite refuses to drop an indexed column. The row inserted afterwards
        // stands for an old upload: it has the number 7 and one byte of data, which matches its
        // size of 1.
        const QByteArray older =
            "DROP INDEX media_attachment_id; ALTER TABLE media DROP COLUMN attachment_id;"
            " ALTER TABLE refresh_tokens DROP COLUMN session_id;"
            " INSERT INTO media (id, owner_id, kind, mime, size, data, completed, created_at)"
            " VALUES (7, " +
            keeper.id.toLatin1() + ", 'photo', 'image/jpeg', 1, x'ff', 1, 0);";
        QCOMPARE(sqlite3_exec(db, older.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The direct connection is closed before the server opens the file and changes its tables.
        sqlite3_close(db);

        StandInServer second;
        // start() has to bring the tables up to date; if that fails, the error text appears in the
        // test's output.
        QVERIFY2(second.start(options), qPrintable(second.errorString()));
        HttpClient client(second.origin());
        // This token's row lost its session id above, yet it must still be exchanged for a new
        // pair.
        const auto refreshed = client.call("POST", "/auth/refresh",
                                           QJsonObject{{"refreshToken", keeper.refreshToken}});
        QCOMPARE(refreshed.status, 200);
        const QString access = refreshed.object().value("accessToken").toString();
        // The upload had no attachment id of its own, so its old number has to go on working as
        // its key, here in the path and below as the avatar.
        QCOMPARE(client.call("GET", "/media/7/url", {}, access).status, 200);
        QCOMPARE(client.call("PATCH", "/users/me", QJsonObject{{"avatarKey", "7"}}, access).status,
                 200);
        // The session the refresh started ends at sign-out like any other.
        client.call("POST", "/auth/logout",
                    QJsonObject{{"refreshToken", refreshed.object().value("refreshToken")}});
        // The sign-out sent only the refresh token, so the access token can be refused only if the
        // upgrade tied both to one session.
        QCOMPARE(client.call("GET", "/users/me", {}, access).status, 401);
    }
};

// Provides an event loop without a graphical platform; the sockets and waits need the loop, but no
// window is shown.
QTEST_GUILESS_MAIN(TestServerAccounts)
#include "test_server_accounts.moc"
