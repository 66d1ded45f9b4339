#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/auth/data/auth_api.h"
#include "scripted_http_server.h"
#include "stand_in_server.h"

#include <QTest>

using namespace veltro;
using test::awaitTask;

namespace {

// The members are initialised in declaration order, and each is built from the one before: api
// takes tokens, auth takes api. tokens stays reachable so that a test can sign the client in by
// hand.
struct Client {
    explicit Client(const QUrl& origin)
        : tokens(std::make_shared<InMemoryTokenStorage>()),
          api(std::make_shared<ApiClient>(tokens, ApiClientSettings{origin})),
          auth(api) {}
    std::shared_ptr<InMemoryTokenStorage> tokens;
    std::shared_ptr<ApiClient> api;
    AuthApi auth;
};

// Gives the code of the ApiException that the call throws, or "(no error)" if it returns, so an
// unexpected success shows up as a readable mismatch.
QString codeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ApiException& error) {
        return error.code();
    }
    return QStringLiteral("(no error)");
}

}  // namespace

class TestAuthApi : public QObject {
    Q_OBJECT
private slots:
    void requestsCarryTheirKeysInOrder_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        // The row name doubles as the operation that the test matches on, so the two must be
        // spelled alike. Bodies are kept as bytes, which leaves the Cyrillic name untouched.
        const auto row = [](const char* name, const char* method, const char* path,
                            const char* body) {
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(method)
                                << QByteArray(path) << QByteArray(body);
        };
        row("login", "POST", "/api/v1/auth/login", R"({"login":"anna","password":"p w"})");
        row("register", "POST", "/api/v1/auth/register", R"({"email":"a@b.c"})");
        row("verify", "POST", "/api/v1/auth/verify", R"({"requestId":"r1","code":"123456"})");
        // acceptedTerms is expected although the test passes no such argument: complete() adds it
        // itself.
        row("complete", "POST", "/api/v1/auth/complete",
            R"({"registrationToken":"t","username":"anna","password":"pw","name":"Аня","acceptedTerms":true})");
        row("logout", "POST", "/api/v1/auth/logout", R"({"refreshToken":"rt"})");
        row("patchMe none", "PATCH", "/api/v1/users/me", "{}");
        // An empty string differs from an absent value: the bio is sent as "", while the fields
        // left at nullopt do not appear at all, and with none given the body is {}.
        row("patchMe empty bio", "PATCH", "/api/v1/users/me", R"({"bio":""})");
        row("patchMe all", "PATCH", "/api/v1/users/me",
            R"({"name":"n","bio":"b","avatarKey":"k","phone":"p","publicEmail":"e"})");
        row("discoverable", "PATCH", "/api/v1/users/me", R"({"phoneDiscoverable":true})");
        row("changePassword", "POST", "/api/v1/users/me/password",
            R"({"currentPassword":"old","newPassword":"new"})");
        // The password key is sent even when it is empty. This DELETE has a body, unlike
        // unlinkPhone below.
        row("deleteAccount", "DELETE", "/api/v1/users/me", R"({"password":""})");
        row("requestPhoneCode", "POST", "/api/v1/users/me/phone/request-code",
            R"({"phone":"+7 900"})");
        row("verifyPhone", "POST", "/api/v1/users/me/phone/verify",
            R"({"code":"111111","discoverable":false})");
        row("unlinkPhone", "DELETE", "/api/v1/users/me/phone", "");
    }
    void requestsCarryTheirKeysInOrder() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        ScriptedHttpServer server;
        QVERIFY(server.start());
        // One reply carries the keys for all operations, so the same script serves each row; a
        // call is not disturbed by keys meant for another.
        server.replyBody =
            R"({"accessToken":"a","refreshToken":"r","user":{"id":"1"},"id":"1","requestId":"q","registrationToken":"t"})";
        Client client(server.origin());
        AuthApi& api = client.auth;

        if (operation == "login") awaitTask(api.login("anna", "p w"));
        if (operation == "register") awaitTask(api.registerEmail("a@b.c"));
        if (operation == "verify") awaitTask(api.verify("r1", "123456"));
        if (operation == "complete")
            awaitTask(api.complete("t", "anna", "pw", QStringLiteral("Аня")));
        if (operation == "logout") awaitTask(api.logout("rt"));
        if (operation == "patchMe none") awaitTask(api.patchMe());
        if (operation == "patchMe empty bio") awaitTask(api.patchMe(std::nullopt, QString("")));
        if (operation == "patchMe all") awaitTask(api.patchMe("n", "b", "k", "p", "e"));
        if (operation == "discoverable") awaitTask(api.setPhoneDiscoverable(true));
        if (operation == "changePassword") awaitTask(api.changePassword("old", "new"));
        if (operation == "deleteAccount") awaitTask(api.deleteAccount(""));
        if (operation == "requestPhoneCode") awaitTask(api.requestPhoneCode("+7 900"));
        if (operation == "verifyPhone") awaitTask(api.verifyPhone("111111", false));
        if (operation == "unlinkPhone") awaitTask(api.unlinkPhone());

        // An operation that matches none of the branches above sends nothing and fails here,
        // before requests[0] is read.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].method, method);
        QCOMPARE(server.requests[0].path, path);
        QCOMPARE(server.requests[0].body, body);
    }

    void malformedRepliesFailAsUnknown_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("tokens without user")
            << QByteArray(R"({"accessToken":"a","refreshToken":"r"})");
        QTest::newRow("not an object") << QByteArray(R"([1,2])");
        // Everything login needs is present, but the bio has the wrong type, and that alone must
        // fail the reply instead of being skipped.
        QTest::newRow("user with a numeric bio")
            << QByteArray(R"({"accessToken":"a","refreshToken":"r","user":{"id":"1","bio":3}})");
    }
    void malformedRepliesFailAsUnknown() {
        QFETCH(QByteArray, reply);
        ScriptedHttpServer server;
        QVERIFY(server.start());
        server.replyBody = reply;
        Client client(server.origin());
        // Both calls get the same reply. None of the rows holds a requestId, so registerEmail has
        // to refuse them as well as login.
        QCOMPARE(codeOf([&] { awaitTask(client.auth.login("a", "b")); }),
                 QStringLiteral("unknown"));
        QCOMPARE(codeOf([&] { awaitTask(client.auth.registerEmail("a@b.c")); }),
                 QStringLiteral("unknown"));
    }

    void errorEnvelopeGivesTheServerCode() {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        server.status = 409;
        server.replyBody = R"({"error":{"code":"username_taken"}})";
        Client client(server.origin());
        // Written out instead of using codeOf, because the message and the human text are checked
        // too.
        try {
            awaitTask(client.auth.complete("t", "u", "p", "n"));
            QFAIL("complete should fail");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), QStringLiteral("username_taken"));
            // The envelope has no message, so this stays empty; the human text is found from the
            // code alone.
            QCOMPARE(error.message(), QString());
            QCOMPARE(error.humanMessage(), QStringLiteral("Это имя пользователя уже занято"));
        }
    }

    void logoutNeverFails() {
        ScriptedHttpServer refusing;
        QVERIFY(refusing.start());
        refusing.status = 500;
        Client refused(refusing.origin());
        awaitTask(refused.auth.logout("rt"));  // the server's refusal is ignored

        // Nothing is expected to listen on port 1, so the connection itself fails and no HTTP
        // reply comes back.
        Client unreachable(QUrl(QStringLiteral("http://127.0.0.1:1")));
        awaitTask(unreachable.auth.logout("rt"));
        // The counter-check: the same client does report "network" for me(), so logout above
        // returned because it swallows the failure, not because a server answered.
        QCOMPARE(codeOf([&] { awaitTask(unreachable.auth.me()); }), QStringLiteral("network"));
    }

    // The account calls against the stand-in server: registration, sign-in, profile.
    void registrationAndSignInAgainstTheServer() {
        server::StandInServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Client client(server.origin());

        // Each step hands its result to the next: the request id goes into verify, the token from
        // verify into complete.
        const QString requestId = awaitTask(client.auth.registerEmail("new@example.org"));
        QVERIFY(!requestId.isEmpty());
        // The wrong code is tried first, so the next step also shows that a failed attempt does
        // not use up the request.
        QCOMPARE(codeOf([&] { awaitTask(client.auth.verify(requestId, "000000x")); }),
                 QStringLiteral("invalid_code"));
        // The code is read straight from the server, in place of an email.
        const QString token =
            awaitTask(client.auth.verify(requestId, server.lastEmailCode("new@example.org")));
        const AuthResult registered =
            awaitTask(client.auth.complete(token, "newbie", "secret-1", QStringLiteral("Новичок")));
        QCOMPARE(registered.user.username, QStringLiteral("newbie"));
        QCOMPARE(registered.user.name, QStringLiteral("Новичок"));

        QCOMPARE(codeOf([&] { awaitTask(client.auth.login("newbie", "wrong-pass")); }),
                 QStringLiteral("invalid_credentials"));
        const AuthResult signedIn = awaitTask(client.auth.login("newbie", "secret-1"));
        QCOMPARE(signedIn.user.id, registered.user.id);

        // The test stores the tokens itself, because me() and patchMe() act for the signed-in user
        // and the client takes its access token from this storage.
        awaitTask(
            client.tokens->writeTokens(signedIn.tokens.accessToken, signedIn.tokens.refreshToken));
        QCOMPARE(awaitTask(client.auth.me()).id, registered.user.id);
        const User edited = awaitTask(client.auth.patchMe(QStringLiteral("Новое имя")));
        QCOMPARE(edited.name, QStringLiteral("Новое имя"));
    }
};

// Starts a QCoreApplication without a GUI, which is enough for the event loop that the sockets
// need.
QTEST_GUILESS_MAIN(TestAuthApi)
#include "test_auth_api.moc"
