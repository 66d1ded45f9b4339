// WsClient against the stand-in server and its fault switches: reconnection with back-off,
// reconnectNow, late replies, and a soak of repeated disconnections with requests in flight.
#include "await_task.h"
#include "core/ws/ws_channel.h"
#include "core/ws/ws_client.h"
#include "stand_in_server.h"
#include "ws_client_inputs.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <vector>

using namespace veltro;
using veltro::test::awaitTask;

namespace {
// Counts how requests ended. The soak compares total() with the number it sent, so a request that
// never finished shows up as a missing count.
struct Outcomes {
    int answered = 0;
    int timedOut = 0;
    int failed = 0;
    int total() const { return answered + timedOut + failed; }
};

// Turns the end of a request into a count and lets no exception out, so a loop can await many of
// these without stopping at the first time-out. The task owns the request but only points to
// outcomes, which must stay alive until the task has ended.
QCoro::Task<void> tally(QCoro::Task<QJsonObject> request, Outcomes* outcomes) {
    try {
        co_await std::move(request);
        ++outcomes->answered;
    } catch (const WsTimeoutError&) {
        ++outcomes->timedOut;
    } catch (...) {
        ++outcomes->failed;
    }
}
}  // namespace

class TestWsClientServer : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order, so the client goes first, while the server it
        // talks to still exists.
        server::StandInServer server;
        server::TestAccount account;
        std::unique_ptr<WsClient> client;

        // With r = 0.5 the jitter is zero and each delay equals its base; r = 0 gives 80 % of it.
        explicit Fixture(WsSettings settings = test::quickWsSettings(), double r = 0.5) {
            // QVERIFY would only return from this constructor and let the test run on without a
            // server, so a failed start aborts the program.
            if (!server.start()) qFatal("server: %s", qPrintable(server.errorString()));
            account = server.createAccount(QStringLiteral("ann@example.org"), QStringLiteral("ann"),
                                           QStringLiteral("secret-pass-1"), QStringLiteral("Ann"));
            QUrl base = server.origin();
            base.setPath(QStringLiteral("/api/v1"));
            client = std::make_unique<WsClient>(base, test::fixedToken(account.accessToken),
                                                settings, test::fixedRandom(r));
        }
        // Asks for the fixture's own account only, so a working connection gives a reply with
        // exactly one entry.
        QCoro::Task<QJsonObject> presence() { return client->getPresence({account.id}); }
    };

private slots:
    void connectsAndAnswersRequests() {
        Fixture f;
        f.client->start();
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        const QJsonObject reply = awaitTask(f.presence());
        const QJsonObject mine = reply.value("presences").toArray().at(0).toObject();
        QCOMPARE(mine.value("userId").toString(), f.account.id);
        QCOMPARE(mine.value("online").toBool(), true);
        QCOMPARE(f.server.openSocketCount(), 1);
    }

    // Each fault ends the connection; the reconnect delays follow the back-off, which starts
    // again from the beginning whenever an attempt authenticates.
    void faultsLeadToReconnection_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        // The bases are 10 20 40 80 160 300 300 ms, as 320 is cut to the maximum of 300; 80 % of
        // 300 is 240.
        QTest::newRow("auth refused") << "refuseAuth"
                                      << "8 16 32 64 128 240 240";
        // Each reconnection authenticates before the pings fail again, so the back-off never gets
        // past its first base: 80 % of 10 is 8 every time.
        QTest::newRow("pings unanswered") << "ignorePings"
                                          << "8 8 8";
        QTest::newRow("sockets closed") << "closeAllSockets"
                                        << "8 8 8";
    }
    void faultsLeadToReconnection() {
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        WsSettings settings = test::quickWsSettings();
        settings.heartbeatInterval =
            std::chrono::milliseconds(30);  // longer than the pong wait, as by default
        settings.pongTimeout = std::chrono::milliseconds(15);
        Fixture f(settings, 0.0);  // r = 0: each delay 80 % of its base
        f.client->start();
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        // Spying starts once connected, so the list holds only delays caused by the fault.
        QSignalSpy delays(f.client.get(), &WsClient::reconnectScheduled);
        // One more than the number of blanks: "8 8 8" has two, so three delays are awaited.
        const qsizetype wanted = expected.count(QLatin1Char(' ')) + 1;

        if (fault == QLatin1String("refuseAuth")) {
            // Refusal is on before the sockets drop, so even the first new attempt fails. The drop
            // itself gives the 8, the refused attempts give 16 and onwards.
            f.server.faults().refuseAuth();
            f.server.faults().closeAllSockets();  // the first failure after being connected
            // At least, not exactly: the client keeps trying, and further delays may arrive before
            // the comparison. Only the first wanted ones are compared.
            QTRY_COMPARE_GE(delays.size(), wanted);
            QCOMPARE(test::delaysOf(delays, wanted), expected);
            QVERIFY(f.client->state() != WsState::connected);
            f.server.faults().refuseAuth(false);
        } else if (fault == QLatin1String("ignorePings")) {
            f.server.faults().ignorePings();
            QTRY_COMPARE_GE(delays.size(), wanted);
            QCOMPARE(test::delaysOf(delays, wanted), expected);
            f.server.faults().ignorePings(false);
        } else {
            for (int i = 0; i < wanted; ++i) {
                // Closing before the client has authenticated again would count as another failure
                // in a row and give 16 instead of 8.
                QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
                f.server.faults().closeAllSockets();
                // Waits until this drop has been noticed; otherwise the next pass could still read
                // the old connected state and close nothing new.
                QTRY_COMPARE_GE(delays.size(), i + 1);
            }
            QCOMPARE(test::delaysOf(delays, wanted), expected);
        }
        // With the fault gone, the client must recover without any call from the test and be able
        // to serve a request.
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        QCOMPARE(awaitTask(f.presence()).value("presences").toArray().size(), 1);
    }

    // A refused authentication from the very start backs off all the way to the maximum.
    void refusedFromTheStartBacksOffToTheMaximum() {
        Fixture f;
        f.server.faults().refuseAuth();
        // The spy exists before start(), so the very first failure is recorded as well.
        QSignalSpy delays(f.client.get(), &WsClient::reconnectScheduled);
        f.client->start();
        QTRY_COMPARE_GE(delays.size(), 7);
        QCOMPARE(test::delaysOf(delays, 7), QStringLiteral("10 20 40 80 160 300 300"));
    }

    void reconnectNowReplacesAHealthyConnection() {
        Fixture f;
        f.client->start();
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        QSignalSpy states(f.client.get(), &WsClient::states);
        QSignalSpy delays(f.client.get(), &WsClient::reconnectScheduled);
        f.client->reconnectNow();
        // This relies on reconnectNow() leaving the connected state before it returns. If it did
        // not, the wait would pass at once and the list of states below would be too short.
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        // There is no disconnected state between the two connections, and no delay is scheduled.
        QCOMPARE(states.size(), 3);
        QCOMPARE(toString(states.at(0).at(0).value<WsState>()), toString(WsState::connecting));
        QCOMPARE(toString(states.at(1).at(0).value<WsState>()), toString(WsState::authenticating));
        QCOMPARE(toString(states.at(2).at(0).value<WsState>()), toString(WsState::connected));
        QCOMPARE(delays.size(), 0);
        // The server may need a moment to notice that the replaced socket has gone, hence the
        // wait.
        QTRY_COMPARE(f.server.openSocketCount(), 1);
        QCOMPARE(awaitTask(f.presence()).value("presences").toArray().size(), 1);
    }

    void lateReplyArrivesAsAnEvent() {
        WsSettings settings = test::quickWsSettings();
        settings.requestTimeout = std::chrono::milliseconds(40);
        Fixture f(settings);
        f.client->start();
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        // The reply is held back for 150 ms and the request gives up after 40 ms, so it arrives
        // with nobody waiting for it.
        f.server.faults().delayReplies(QStringLiteral("get_presence"), 150);
        QSignalSpy events(f.client.get(), &WsClient::events);
        try {
            awaitTask(f.presence());
            QFAIL("no time-out");
        } catch (const WsTimeoutError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("get_presence ack timeout"));
        }
        QCOMPARE(f.client->pendingRequestCount(), 0);
        QTRY_COMPARE_GE(events.size(), 1);
        const QJsonObject late = events.at(0).at(0).toJsonObject();
        QCOMPARE(late.value("type").toString(), QStringLiteral("presence"));
        // The event keeps its replyTo, which tells a late answer from a message the server sent
        // unasked.
        QVERIFY(late.value("replyTo").isString());
        QCOMPARE(toString(f.client->state()), toString(WsState::connected));
    }

    // The server drops every socket 50 times in a row while requests are under way. The client
    // ends connected, every request has ended (answered or timed out), and no socket is left.
    void soakOfRepeatedDisconnections() {
        WsSettings settings = test::quickWsSettings();
        settings.initialBackoff = std::chrono::milliseconds(2);
        settings.maxBackoff = std::chrono::milliseconds(60);
        settings.requestTimeout = std::chrono::milliseconds(150);
        settings.heartbeatInterval = std::chrono::milliseconds(100);
        settings.pongTimeout = std::chrono::milliseconds(50);
        Fixture f(settings);
        QElapsedTimer elapsed;
        elapsed.start();
        f.client->start();
        // Every tally task below writes here through a pointer, so this must live until the last
        // of them has been awaited.
        Outcomes outcomes;
        std::vector<QCoro::Task<void>> requests;
        for (int round = 0; round < 50; ++round) {
            // Each state lasts a few milliseconds only: checked after every pass of the loop.
            QVERIFY2(QTest::qWaitFor([&] { return f.client->state() == WsState::connected; }),
                     qPrintable(QStringLiteral("round %1").arg(round)));
            // QCoro tasks start running when called, so these three requests are under way before
            // the sockets close, although nothing awaits them yet.
            for (int i = 0; i < 3; ++i) requests.push_back(tally(f.presence(), &outcomes));
            f.server.faults().closeAllSockets();
            requests.push_back(tally(f.presence(), &outcomes));  // written while going down
            // Without this wait the next round could take the dying connection for a new one and
            // the number of real disconnections would fall below 50.
            QVERIFY(QTest::qWaitFor([&] { return f.client->state() == WsState::disconnected; }));
        }
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        for (auto& request : requests) awaitTask(std::move(request));
        // Three requests before the drop and one after it, in 50 rounds: 4 * 50 = 200.
        QCOMPARE(outcomes.total(), 200);
        // A lost connection must not surface as an error of its own; a request that loses its
        // reply ends by its time-out.
        QCOMPARE(outcomes.failed, 0);
        QCOMPARE(f.client->pendingRequestCount(), 0);
        QCOMPARE(toString(f.client->state()), toString(WsState::connected));
        QCOMPARE(awaitTask(f.presence()).value("presences").toArray().size(), 1);
        QTRY_COMPARE(f.server.openSocketCount(), 1);
        // A channel waiting for its deferred deletion is still a child of the client. Handling
        // those events first leaves only channels that are really kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.client->findChildren<WsChannel*>().size(), 1);
        QVERIFY2(elapsed.elapsed() < 30000, qPrintable(QString::number(elapsed.elapsed())));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that sockets and timers
// need without a display.
QTEST_GUILESS_MAIN(TestWsClientServer)
#include "test_ws_client_server.moc"
