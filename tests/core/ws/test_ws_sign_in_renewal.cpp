// The WebSocket client signed in with the REST client's tokens, when the stand-in server restarts
// with a new signing secret while the client is connected: the old access token is refused at the
// next sign-in, and only a refused refresh may end the session.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/async/start_detached.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/api_ws_client.h"
#include "core/ws/ws_client.h"
#include "stand_in_server.h"
#include "ws_client_inputs.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

class TestWsSignInRenewal : public QObject {
    Q_OBJECT

    struct Fixture {
        QTemporaryDir dir;
        server::ServerOptions options;
        std::unique_ptr<server::StandInServer> server;
        server::TestAccount account;
        std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
        std::shared_ptr<ApiClient> api;
        std::shared_ptr<WsClient> ws;
        int expiredCalls = 0;

        Fixture() {
            options.databasePath = dir.filePath(QStringLiteral("server.sqlite"));
            startServer();
            options.port = server->port();
            account =
                server->createAccount(QStringLiteral("ann@example.org"), QStringLiteral("ann"),
                                      QStringLiteral("secret-pass-1"), QStringLiteral("Ann"));
            awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
            api = std::make_shared<ApiClient>(tokens, ApiClientSettings{server->origin()});
            // As the authentication controller does: the expired session's tokens are dropped.
            api->setOnSessionExpired([this] {
                ++expiredCalls;
                startDetached(tokens->clear());
            });
            ws = makeApiWsClient(api, test::quickWsSettings(), test::fixedRandom(0.5));
        }
        ~Fixture() { ws->dispose(); }

        void startServer() {
            server = std::make_unique<server::StandInServer>();
            if (!server->start(options)) qFatal("server: %s", qPrintable(server->errorString()));
        }
        // A new server on the same port: a new secret signs its tokens.
        void restartServer(bool keepDatabase) {
            server.reset();
            if (!keepDatabase) options.databasePath = QStringLiteral(":memory:");
            startServer();
        }
    };

private slots:
    void restartWithNewSecret_data() {
        QTest::addColumn<bool>("keepDatabase");
        QTest::addColumn<int>("failedRefreshes");  // answered 503 before the one that counts
        QTest::addColumn<bool>("signsInAgain");
        QTest::addColumn<QString>("delays");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("expiredCalls");
        // The delays run from the lost connection on: 10 ms doubling (r = 0.5, no jitter); the
        // first refusal is renewed at once, a renewed token refused again waits.
        QTest::newRow("refresh accepted") << true << 0 << true << "10 0" << 1 << 0;
        QTest::newRow("refresh fails once, then accepted")
            << true << 1 << true << "10 0 20" << 2 << 0;
        // The new server knows neither the account nor its refresh token.
        QTest::newRow("refresh refused") << false << 0 << false << "10 0 20 40" << 1 << 1;
    }
    void restartWithNewSecret() {
        QFETCH(bool, keepDatabase);
        QFETCH(int, failedRefreshes);
        QFETCH(bool, signsInAgain);
        QFETCH(QString, delays);
        QFETCH(int, refreshes);
        QFETCH(int, expiredCalls);
        Fixture f;
        f.ws->start();
        QTRY_COMPARE(toString(f.ws->state()), toString(WsState::connected));
        QSignalSpy scheduled(f.ws.get(), &WsClient::reconnectScheduled);

        f.restartServer(keepDatabase);
        if (failedRefreshes > 0) {
            f.server->faults().failNext(QStringLiteral("/auth/refresh"), failedRefreshes, 503);
        }
        const qsizetype attempts = delays.count(QLatin1Char(' ')) + 1;
        QTRY_COMPARE_GE(scheduled.size(), attempts);
        if (signsInAgain) {
            QTRY_COMPARE(toString(f.ws->state()), toString(WsState::connected));
            QCOMPARE(test::delaysOf(scheduled, scheduled.size()), delays);
            const QJsonObject reply = awaitTask(f.ws->getPresence({f.account.id}));
            QCOMPARE(reply.value("presences").toArray().size(), 1);
            // Events reach the signed-in socket again: a folder made over REST announces itself.
            QSignalSpy events(f.ws.get(), &WsClient::events);
            awaitTask(f.api->http().post(QStringLiteral("/folders"),
                                         JsonBody(nlohmann::ordered_json{{"name", "Work"}})));
            QTRY_COMPARE_GE(events.size(), 1);
            QCOMPARE(events.at(0).at(0).toJsonObject().value("type").toString(),
                     QStringLiteral("folders_changed"));
            QCOMPARE_NE(awaitTask(f.tokens->readAccessToken()), f.account.accessToken);
        } else {
            QCOMPARE(test::delaysOf(scheduled, attempts), delays);
            QCOMPARE(awaitTask(f.tokens->readAccessToken()), std::nullopt);
            QVERIFY(f.ws->state() != WsState::connected);
        }
        QCOMPARE(f.server->refreshCount(), refreshes);
        QCOMPARE(f.expiredCalls, expiredCalls);
    }

    // A server that refuses every token: each refused sign-in renews the tokens once, at the
    // next attempt; only the first renewal is tried at once, every later one waits out the
    // back-off, which goes on from where it was. The session goes on.
    void everyRefusalRenewsOnceWithinTheBackoff() {
        Fixture f;
        f.ws->start();
        QTRY_COMPARE(toString(f.ws->state()), toString(WsState::connected));
        QSignalSpy scheduled(f.ws.get(), &WsClient::reconnectScheduled);
        f.server->faults().refuseAuth();
        f.server->faults().closeAllSockets();
        QTRY_COMPARE_GE(scheduled.size(), 6);
        QCOMPARE(test::delaysOf(scheduled, 6), QStringLiteral("10 0 20 40 80 160"));
        // The first attempt after the lost connection offers the stored token; the next four
        // each renew the token refused before.
        QCOMPARE(f.server->refreshCount(), 4);
        QCOMPARE(f.expiredCalls, 0);

        f.server->faults().refuseAuth(false);
        QTRY_COMPARE(toString(f.ws->state()), toString(WsState::connected));
    }
};

QTEST_GUILESS_MAIN(TestWsSignInRenewal)
#include "test_ws_sign_in_renewal.moc"
