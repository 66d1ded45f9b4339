// WsClient without a server: its URL, the back-off, requests with no connection, dispose.
#include "await_task.h"
#include "core/ws/ws_client.h"
#include "ws_client_inputs.h"

#include <QRegularExpression>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

// The clients here are never started or are pointed at a port where nothing listens, so results
// depend on the client alone.
class TestWsClientUnit : public QObject {
    Q_OBJECT

private slots:
    void urlFromApiBase_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https") << "https://chat.example.org/api/v1"
                               << "wss://chat.example.org/api/v1/ws";
        // http becomes ws as https becomes wss, the port is kept and /ws is added to the path.
        QTest::newRow("http on loopback with port") << "http://127.0.0.1:8080/api/v1"
                                                    << "ws://127.0.0.1:8080/api/v1/ws";
        // The slash at the end of the base must not lead to "v1//ws".
        QTest::newRow("https with port, trailing slash") << "https://h.example.org:8443/api/v1/"
                                                         << "wss://h.example.org:8443/api/v1/ws";
        QTest::newRow("IPv6 loopback") << "http://[::1]:9000/api/v1"
                                       << "ws://[::1]:9000/api/v1/ws";
        QTest::newRow("query and fragment dropped") << "https://h.example.org/api/v1?x=1#f"
                                                    << "wss://h.example.org/api/v1/ws";
    }
    void urlFromApiBase() {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(WsClient::urlFromApiBase(QUrl(base)).toString(), expected);
        // The constructor must arrive at the same address as the static function, and must not
        // start connecting by itself.
        WsClient client(QUrl(base), test::fixedToken(QStringLiteral("t")));
        QCOMPARE(client.url().toString(), expected);
        QCOMPARE(toString(client.state()), toString(WsState::disconnected));
    }

    void backoffDelay_data() {
        QTest::addColumn<int>("initialMs");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("expected");
        // 1000 doubled once per attempt: attempt 4 gives 16000, and attempt 5 would give 32000 but
        // is cut to 30000.
        const int bases[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
        for (int attempt = 0; attempt < 7; ++attempt) {
            QTest::addRow("attempt %d, r = 0.5: the base", attempt)
                << 1000 << 30000 << attempt << 0.5 << bases[attempt];
            // The products divide evenly by 10, so the expected values are exact: 4000 * 8 / 10 =
            // 3200.
            QTest::addRow("attempt %d, r = 0: 80 %%", attempt)
                << 1000 << 30000 << attempt << 0.0 << bases[attempt] * 8 / 10;
        }
        // The factor is 0.8 + 0.4 * r, here just under 1.2. On the base of 4000 that is 4799.998,
        // rounded to 4800.
        QTest::newRow("r close to 1: nearly 120 %") << 1000 << 30000 << 2 << 0.999999 << 4800;
        // 1000 doubled 40 times does not fit into an int, so the maximum has to take effect before
        // the value can overflow.
        QTest::newRow("attempt 40 stays at the maximum") << 1000 << 30000 << 40 << 0.5 << 30000;
        QTest::newRow("huge attempt count") << 1000 << 30000 << 2000000000 << 0.5 << 30000;
        // base 5: jitter of exactly -0.5 and +0.5 round away from zero
        QTest::newRow("half below rounds down") << 5 << 150 << 0 << 0.25 << 4;
        // The jitter is rounded by itself and then added: +0.5 becomes 1 and gives 6, -0.5 becomes
        // -1 and gives 4. Rounding the sum instead would turn 4.5 into 5 and break the row above.
        QTest::newRow("half above rounds up") << 5 << 150 << 0 << 0.75 << 6;
    }
    void backoffDelay() {
        QFETCH(int, initialMs);
        QFETCH(int, maxMs);
        QFETCH(int, attempt);
        QFETCH(double, r);
        QFETCH(int, expected);
        WsSettings settings;
        settings.initialBackoff = std::chrono::milliseconds(initialMs);
        settings.maxBackoff = std::chrono::milliseconds(maxMs);
        QCOMPARE(WsClient::backoffDelay(attempt, r, settings), expected);
    }

    void newIdIsAVersion4Uuid() {
        // The 4 marks the version and [89ab] the variant. The anchors also rule out the braces
        // that QUuid writes by default, and upper-case digits do not match.
        const QRegularExpression uuid4(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        const QString first = WsClient::newId();
        QVERIFY2(uuid4.match(first).hasMatch(), qPrintable(first));
        QCOMPARE_NE(WsClient::newId(), first);
    }

    // Each failed attempt (nothing listening, or no token to authenticate with) waits longer:
    // the delays double from the initial back-off up to the maximum, with the jitter of r.
    void reconnectsWithBackoff_data() {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<double>("r");
        QTest::addColumn<QString>("expected");
        QTest::newRow("port closed, r = 0.5") << true << 0.5 << "10 20 40 80 160 300 300 300";
        QTest::newRow("port closed, r = 0") << true << 0.0 << "8 16 32 64 128 240 240 240";
        // A missing token is expected to follow the same series of delays as a refused connection.
        QTest::newRow("no token, r = 0.5") << false << 0.5 << "10 20 40 80 160 300 300 300";
    }
    void reconnectsWithBackoff() {
        QFETCH(bool, withToken);
        QFETCH(double, r);
        QFETCH(QString, expected);
        const QUrl base(
            QStringLiteral("http://127.0.0.1:%1/api/v1").arg(test::closedLoopbackPort()));
        // Both branches have to be of type std::optional; nullopt stands for having no token.
        WsClient client(
            base, test::fixedToken(withToken ? std::optional(QStringLiteral("t")) : std::nullopt),
            test::quickWsSettings(), test::fixedRandom(r));
        QSignalSpy delays(&client, &WsClient::reconnectScheduled);
        client.start();
        // The eighth delay is announced after the first seven have passed, 910 ms in all for r =
        // 0.5, which is well within the default wait of QTRY.
        QTRY_COMPARE_GE(delays.size(), 8);
        QCOMPARE(test::delaysOf(delays, 8), expected);
        // Between attempts the client counts as disconnected. The pause just scheduled lasts at
        // least 240 ms, so the next attempt has not begun here.
        QCOMPARE(toString(client.state()), toString(WsState::disconnected));
    }

    void reconnectNowBeforeStartDoesNothing() {
        WsClient client(QUrl(QStringLiteral("http://127.0.0.1:9/api/v1")),
                        test::fixedToken(QStringLiteral("t")));
        QSignalSpy states(&client, &WsClient::states);
        client.reconnectNow();
        // Runs the event loop for a while, so that an attempt queued by reconnectNow() would show
        // up in the spy.
        QTest::qWait(20);
        QCOMPARE(states.size(), 0);
        QCOMPARE(toString(client.state()), toString(WsState::disconnected));
    }

    // Without a connection a request frame is dropped and the request ends by its time-out.
    void requestsWithoutConnectionTimeOut() {
        WsSettings settings = test::quickWsSettings();
        // The three kinds of request have time-outs of their own; all are shortened so that none
        // of the calls below holds up the test.
        settings.requestTimeout = std::chrono::milliseconds(30);
        settings.sendMessageTimeout = std::chrono::milliseconds(30);
        settings.markReadTimeout = std::chrono::milliseconds(30);
        WsClient client(QUrl(QStringLiteral("http://127.0.0.1:9/api/v1")),
                        test::fixedToken(QStringLiteral("t")), settings);
        try {
            awaitTask(client.pin(QStringLiteral("c1"), 3));
            QFAIL("no error");
        } catch (const WsTimeoutError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("pin ack timeout"));
        }
        try {
            awaitTask(client.sendMessage(QStringLiteral("c1"), WsClient::newId(), "hi"));
            QFAIL("no error");
        } catch (const WsTimeoutError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("message_ack timeout"));
        }
        // Unlike the calls above, markRead() reports a missing answer as false and does not throw.
        QCOMPARE(awaitTask(client.markRead(QStringLiteral("c1"), 4)), false);
        QCOMPARE(client.pendingRequestCount(), 0);
        // An empty presence query needs no server at all.
        QCOMPARE(awaitTask(client.getPresence({})), QJsonObject());
        QCOMPARE(client.pendingRequestCount(), 0);
    }

    void disposeFailsWaitingRequestsAndStopsForGood() {
        WsClient client(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(test::closedLoopbackPort())),
            test::fixedToken(QStringLiteral("t")), test::quickWsSettings());
        // Neither task is awaited yet, but both have already run up to their wait for a reply,
        // which is why two requests are pending below.
        auto presence = client.getPresence({QStringLiteral("u1")});
        auto hangup = client.callHangup(QStringLiteral("call"), QStringLiteral("c1"));
        QCOMPARE(client.pendingRequestCount(), 2);
        QSignalSpy states(&client, &WsClient::states);
        client.dispose();
        // dispose() clears the requests before it returns. Their errors stay in the tasks and are
        // thrown when these are awaited.
        QCOMPARE(client.pendingRequestCount(), 0);
        try {
            awaitTask(std::move(presence));
            QFAIL("no error");
        } catch (const WsStateError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("disposed"));
        }
        QVERIFY_THROWS_EXCEPTION(WsStateError, awaitTask(std::move(hangup)));
        // After dispose() neither start() nor reconnectNow() may bring the client back, and a
        // second dispose() must do no harm.
        client.start();
        client.reconnectNow();
        client.dispose();
        // Longer than the first back-off of 10 ms, so that an attempt or a timer left running
        // would have time to change the state.
        QTest::qWait(30);
        QCOMPARE(states.size(), 0);
        QCOMPARE(toString(client.state()), toString(WsState::disconnected));
    }
};

QTEST_GUILESS_MAIN(TestWsClientUnit)
#include "test_ws_client_unit.moc"
