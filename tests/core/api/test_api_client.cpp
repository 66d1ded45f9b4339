// The REST client against the stand-in server (refresh flows) and a scripted server (headers).
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "log_capture.h"
#include "raw_http_server.h"
#include "stand_in_server.h"

#include <QJsonObject>
#include <QTest>

#include <vector>

using namespace veltro;
using veltro::test::awaitTask;

// Checks when ApiClient refreshes its tokens, how many requests share one refresh and when the
// session-expired callback fires. Tests built on Fixture count refreshes on the server itself;
// those built on RawHttpServer script each reply and then read the recorded requests.
class TestApiClient : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before api, so it is destroyed after it and the client does not outlive the
        // server it talks to.
        server::StandInServer server;
        std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
        std::unique_ptr<ApiClient> api;
        server::TestAccount account;
        int expiredCalls = 0;

        // The order matters: the account needs a running server, and the client needs its origin.
        // The callback captures this, so a Fixture has to stay where it was built; the tests hold
        // it as a local variable.
        explicit Fixture(server::ServerOptions options = {}) {
            if (!server.start(options)) qFatal("server: %s", qPrintable(server.errorString()));
            account = server.createAccount(QStringLiteral("ann@example.org"), QStringLiteral("ann"),
                                           QStringLiteral("secret-pass-1"), QStringLiteral("Ann"));
            awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
            // The client and the test share one token storage. A test can therefore swap tokens
            // under the client and read back what a refresh wrote.
            api = std::make_unique<ApiClient>(tokens, ApiClientSettings{server.origin()});
            api->setOnSessionExpired([this] { ++expiredCalls; });
        }
    };

    // QCoro tasks start running when they are created, so all the requests are under way before
    // the caller awaits the first one. Awaiting inside this loop would send them one by one, and
    // no refresh would be shared.
    static std::vector<QCoro::Task<QJsonValue>> parallelProfiles(ApiClient& api, int count) {
        std::vector<QCoro::Task<QJsonValue>> tasks;
        for (int i = 0; i < count; ++i)
            tasks.push_back(api.http().get(QStringLiteral("/users/me")));
        return tasks;
    }

private slots:
    void parallel401sShareOneRefresh() {
        Fixture f;
        test::LogCapture log;
        // From here the access token stored by the fixture is refused, so each of the 20 requests
        // starts with a 401.
        f.server.faults().expireTokensNow();
        auto tasks = parallelProfiles(*f.api, 20);
        for (auto& task : tasks) {
            try {
                const QJsonValue me = awaitTask(std::move(task));
                QCOMPARE(me.toObject().value(QLatin1String("id")).toString(), f.account.id);
            } catch (const std::exception& error) {
                QFAIL(error.what());
            }
        }
        // One refresh but 20 re-issue lines in the log: all the requests were refused, waited for
        // the same refresh and were then sent again. The log has to be captured before the
        // requests start.
        QCOMPARE(f.server.refreshCount(), 1);
        QCOMPARE(log.lines().filter(QStringLiteral("api: re-issuing GET /users/me")).size(), 20);
        // The refresh wrote its new access token to the shared storage, and a successful refresh
        // does not count as an expired session.
        QCOMPARE_NE(awaitTask(f.tokens->readAccessToken()), f.account.accessToken);
        QCOMPARE(f.expiredCalls, 0);
    }

    void refusedRefreshEndsTheSessionOnce() {
        Fixture f;
        // Keeps the real access token but replaces the refresh token with one the server did not
        // issue, so the requests get their 401 and the refresh that follows is refused too.
        awaitTask(f.tokens->writeTokens(f.account.accessToken, QStringLiteral("revoked")));
        f.server.faults().expireTokensNow();
        auto tasks = parallelProfiles(*f.api, 5);
        for (auto& task : tasks) {
            try {
                awaitTask(std::move(task));
                // By default QFAIL records the failure and returns instead of throwing, so the
                // catch below does not swallow it.
                QFAIL("no error");
            } catch (...) {
                // mapError takes an exception_ptr, so current_exception() has to be called while
                // the handler is still active. A code other than "unknown" shows that the caller
                // gets a usable reason.
                const ApiException error = ApiClient::mapError(std::current_exception());
                QVERIFY2(error.code() != QLatin1String("unknown"), qPrintable(error.toString()));
            }
        }
        // Five failed requests still make one refresh attempt and one callback, so a listener is
        // not told five times that the session ended.
        QCOMPARE(f.server.refreshCount(), 1);
        QCOMPARE(f.expiredCalls, 1);
    }

    // A 503 says nothing about whether the refresh token is still good. The client therefore keeps
    // it and does not report the session as expired; a later request can try again.
    void serverErrorOnRefreshKeepsTheTokens() {
        Fixture f;
        f.server.faults().expireTokensNow();
        f.server.faults().failNext(QStringLiteral("/auth/refresh"), 1, 503, QStringLiteral("down"));
        try {
            awaitTask(f.api->http().get(QStringLiteral("/users/me")));
            QFAIL("no error");
        } catch (...) {
            // The caller must not be handed the error of the refresh call, whose code is "down",
            // as if /users/me had answered it.
            QCOMPARE_NE(ApiClient::mapError(std::current_exception()).code(),
                        QStringLiteral("down"));
        }
        QCOMPARE(awaitTask(f.tokens->readRefreshToken()), f.account.refreshToken);
        QCOMPARE(f.expiredCalls, 0);
    }

    // Covers the three outcomes of freshAccessToken(): a token near its end is refreshed, one with
    // enough time left is returned as stored, and an empty storage gives nullopt.
    void freshAccessToken() {
        server::ServerOptions shortLived;
        shortLived.accessTokenLifetimeSeconds = 20;  // inside the 30-second margin
        Fixture f(shortLived);
        const auto fresh = awaitTask(f.api->freshAccessToken());
        QVERIFY(fresh);
        QCOMPARE_NE(*fresh, f.account.accessToken);
        QCOMPARE(f.server.refreshCount(), 1);

        // With the default lifetime the token lies outside the margin, so it comes back unchanged
        // and the server sees no refresh.
        Fixture longLived;
        QCOMPARE(awaitTask(longLived.api->freshAccessToken()), longLived.account.accessToken);
        QCOMPARE(longLived.server.refreshCount(), 0);

        // Having no tokens at all means signed out, not expired: there is no refresh and no
        // callback.
        awaitTask(longLived.tokens->clear());
        QCOMPARE(awaitTask(longLived.api->freshAccessToken()), std::nullopt);
        QCOMPARE(longLived.server.refreshCount(), 0);
        QCOMPARE(longLived.expiredCalls, 0);
    }

    // 31 and 29 seconds lie on either side of the 30-second margin. A negative number selects a
    // payload without exp, which is treated like a token that has run out.
    void freshAccessTokenWithoutRefreshToken_data() {
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<bool>("expires");
        QTest::newRow("31 s left: kept") << 31 << false;
        QTest::newRow("29 s left: refresh, none left") << 29 << true;
        QTest::newRow("no readable exp") << -1 << true;
    }
    void freshAccessTokenWithoutRefreshToken() {
        QFETCH(int, secondsLeft);
        QFETCH(bool, expires);
        auto tokens = std::make_shared<InMemoryTokenStorage>();
        const qint64 exp = QDateTime::currentSecsSinceEpoch() + secondsLeft;
        const QByteArray payload =
            secondsLeft < 0 ? QByteArray("{}") : "{\"exp\":" + QByteArray::number(exp) + "}";
        // The first and last parts are mere filler, so the client has to take exp from the middle
        // part without checking a signature.
        const QString token = QStringLiteral("h.") +
                              QString::fromLatin1(payload.toBase64(
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                              QStringLiteral(".s");
        awaitTask(tokens->writeTokens(token, QString()));
        // No server is started here, so the expected results must come about without a reply from
        // one.
        ApiClient api(tokens, {QUrl(QStringLiteral("http://127.0.0.1:9"))});
        int expiredCalls = 0;
        api.setOnSessionExpired([&] { ++expiredCalls; });
        const auto result = awaitTask(api.freshAccessToken());
        QCOMPARE(expiredCalls, expires ? 1 : 0);
        if (expires) {
            QCOMPARE(result, std::nullopt);
        } else {
            QCOMPARE(result, token);
        }
    }

    // Headers and the paths that are never refreshed, seen on a scripted server.
    void bearerRules() {
        test::RawHttpServer raw;
        raw.respond = [](const test::RawRequest& request) {
            test::RawResponse response;
            // Tested first because the refresh request carries no Authorization header and would
            // otherwise fall into the 401 branch below.
            if (request.target.endsWith("/auth/refresh")) {
                response.body = R"({"accessToken":"new","refreshToken":"r2"})";
            } else if (request.target.endsWith("/auth/login") ||
                       request.header("Authorization") != "Bearer new") {
                response.status = 401;
                response.body = R"({"error":{"code":"invalid_credentials","message":"no"}})";
            } else {
                response.body = R"({"ok":true})";
            }
            return response;
        };
        auto tokens = std::make_shared<InMemoryTokenStorage>();
        awaitTask(tokens->writeTokens(QStringLiteral("old"), QStringLiteral("r1")));
        ApiClient api(tokens, {QUrl(raw.origin())});

        try {
            awaitTask(api.http().post(QStringLiteral("/auth/login"), QJsonObject{{"login", "a"}}));
            QFAIL("no error");
        } catch (...) {
            QCOMPARE(ApiClient::mapError(std::current_exception()).code(),
                     QStringLiteral("invalid_credentials"));
        }
        // A 401 from /auth/login means wrong credentials, not an old token, so it goes straight to
        // the caller: one request and no refresh. The stored bearer is sent with it all the same.
        QCOMPARE(raw.requests.size(), 1);
        QCOMPARE(raw.requests[0].header("Authorization"), QByteArray("Bearer old"));

        const QJsonValue ok = awaitTask(api.http().get(QStringLiteral("/chats")));
        QCOMPARE(ok.toObject().value(QLatin1String("ok")).toBool(), true);
        // One login, then /chats refused with "old", the refresh, and /chats again with "new":
        // four in all, with the refresh at index 2.
        QCOMPARE(raw.requests.size(), 4);
        const test::RawRequest& refresh = raw.requests[2];
        QCOMPARE(refresh.target, QByteArray("/api/v1/auth/refresh"));
        // The refresh identifies itself by the refresh token in its body, not by the access token
        // that was just refused.
        QVERIFY(!refresh.hasHeader("Authorization"));
        QCOMPARE(refresh.body, QByteArray(R"({"refreshToken":"r1"})"));
        QCOMPARE(raw.requests[3].header("Authorization"), QByteArray("Bearer new"));
    }

    // A re-issued request refused again is not refreshed and re-issued once more.
    void oneReissuePerRequest() {
        test::RawHttpServer raw;
        // The refresh succeeds each time but the new token is refused as well, so a client without
        // a limit on re-issues would go round for ever.
        raw.respond = [](const test::RawRequest& request) {
            test::RawResponse response;
            if (request.target.endsWith("/auth/refresh")) {
                response.body = R"({"accessToken":"new","refreshToken":"r2"})";
            } else {
                response.status = 401;
                response.body = R"({"error":{"code":"unauthorized","message":"no"}})";
            }
            return response;
        };
        auto tokens = std::make_shared<InMemoryTokenStorage>();
        awaitTask(tokens->writeTokens(QStringLiteral("old"), QStringLiteral("r1")));
        ApiClient api(tokens, {QUrl(raw.origin())});
        // The second 401 reaches the caller as a plain HttpError, because http() does not map
        // errors; mapError does that.
        QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(api.http().get(QStringLiteral("/chats"))));
        QCOMPARE(raw.requests.size(), 3);  // request, refresh, one re-issue
    }
};

// Starts a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
