// Call signalling through the server: each message reaches the other member of the dialog only,
// as sent by the socket's own user; each call that ends leaves one record; /rtc/config names
// the configured ICE servers.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

// Every test and every data row gets its own server, with the dialog between alice and bob already
// made. Carol is never a member of it, so she stands for the outsider in the checks below.
class TestServerCalls : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is destroyed last, should the fixture go away without cleanup.
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;
    TestAccount alice, bob, carol;
    QString dialog;  // alice and bob
    std::unique_ptr<WsClient> aliceWs, bobWs, carolWs;

    // Null means that the socket did not open. The check is left to init, because QVERIFY returns
    // without a value and so cannot be used in a function that returns something. Inside this
    // class the name hides QObject::connect.
    std::unique_ptr<WsClient> connect(const TestAccount& who) {
        auto ws = std::make_unique<WsClient>(server->origin());
        if (!ws->open()) return nullptr;
        ws->authenticate(who.accessToken);
        return ws;
    }
    // The payload is taken by value, so adding the chat id leaves the caller's object alone. A
    // "chatId" already in it would be replaced. The result is the server's reply, an ack or an
    // error, not what the other member receives.
    QJsonObject send(WsClient& ws, const QString& type, QJsonObject payload) {
        payload.insert("chatId", dialog);
        return ws.request(type, payload);
    }
    // Reads the history over REST as the given user, so a test can check that both members see the
    // same record.
    QList<QJsonObject> callRecords(const TestAccount& who) {
        QList<QJsonObject> out;
        for (const QJsonValue& m :
             http->call("GET", "/chats/" + dialog + "/messages", {}, who.accessToken).array())
            if (m.toObject().value("kind") == "call") out << m.toObject();
        return out;
    }

private slots:
    void init() {
        ServerOptions options;
        options.iceServers = QJsonArray{QJsonObject{{"urls", "stun:127.0.0.1:3478"}}};
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start(options));
        http = std::make_unique<HttpClient>(server->origin());
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "Bob");
        carol = server->createAccount("carol@veltro.test", "carol", "carol-pass", "Carol");
        dialog = http->call("POST", "/chats", QJsonObject{{"type", "dialog"}, {"userId", bob.id}},
                            alice.accessToken)
                     .object()
                     .value("id")
                     .toString();
        // A refused creation has no "id" and would read as an empty string, so this stops the test
        // here and not at some later step.
        QVERIFY(!dialog.isEmpty());
        aliceWs = connect(alice);
        bobWs = connect(bob);
        carolWs = connect(carol);
        // A failure in init makes Qt Test skip the test function, so the tests can dereference the
        // sockets without checking them.
        QVERIFY(aliceWs && bobWs && carolWs);
    }
    // The clients go before the server they are connected to.
    void cleanup() {
        aliceWs.reset();
        bobWs.reset();
        carolWs.reset();
        http.reset();
        server.reset();
    }

    void theConfigNamesTheIceServers() {
        QCOMPARE(http->call("GET", "/rtc/config").status, 401);
        const HttpResult config = http->call("GET", "/rtc/config", {}, alice.accessToken);
        QCOMPARE(config.status, 200);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(config.object().value("iceServers").toArray(),
                 (QJsonArray{QJsonObject{{"urls", "stun:127.0.0.1:3478"}}}));
    }

    void messagesReachTheOtherMemberAsTheirSender() {
        // The frame's own "fromUserId" is not believed.
        QCOMPARE(send(*aliceWs, "call_invite",
                      {{"callId", "c1"}, {"video", true}, {"fromUserId", carol.id}})
                     .value("type")
                     .toString(),
                 QString("ack"));
        // The type changes on the way: alice sends call_invite and bob receives call_incoming.
        const QJsonObject incoming = bobWs->takeEvent("call_incoming").value("payload").toObject();
        QCOMPARE(incoming.value("fromUserId").toString(), alice.id);
        QCOMPARE(incoming.value("callId").toString(), QString("c1"));
        QCOMPARE(incoming.value("video").toBool(), true);
        QVERIFY(aliceWs->noEvent("call_incoming"));
        QVERIFY(carolWs->noEvent("call_incoming"));

        // Sent without waiting for a reply, unlike send(), so the chat id has to be written out
        // here.
        aliceWs->sendFrame(
            {{"type", "call_ice"},
             {"payload", QJsonObject{{"callId", "c1"},
                                     {"chatId", dialog},
                                     {"candidate", QJsonObject{{"candidate", "x"}}}}}});
        QCOMPARE(bobWs->takeEvent("call_ice").value("payload").toObject().value("candidate"),
                 QJsonValue(QJsonObject{{"candidate", "x"}}));
        send(*bobWs, "call_answer", {{"callId", "c1"}, {"sdp", "v=0"}});
        QCOMPARE(
            aliceWs->takeEvent("call_answer").value("payload").toObject().value("sdp").toString(),
            QString("v=0"));
    }

    void outsidersCannotSignalIntoADialog() {
        const QJsonObject reply = send(*carolWs, "call_hangup", {{"callId", "c1"}});
        QCOMPARE(reply.value("type").toString(), QString("error"));
        QVERIFY(bobWs->noEvent("call_ended"));
        QVERIFY(aliceWs->noEvent("call_ended"));
    }

    void eachEndedCallLeavesOneRecord_data() {
        QTest::addColumn<QStringList>("steps");  // "<who>:<type>[:<reason or duration>]"
        QTest::addColumn<QString>("status");     // "" no record
        QTest::addColumn<int>("durationMs");
        // Both sides hang up and report different lengths. The one record keeps 4200 from alice,
        // who was first; bob's 4100 is acknowledged but changes nothing.
        QTest::newRow("talked") << QStringList{"bob:call_accept", "alice:call_hangup:4200",
                                               "bob:call_hangup:4100"}
                                << "ended" << 4200;
        // Without an accepted call, the side that ends it decides the status: the caller gives
        // "canceled", the callee "missed".
        QTest::newRow("caller gave up") << QStringList{"alice:call_hangup"} << "canceled" << 0;
        QTest::newRow("callee let it ring") << QStringList{"bob:call_hangup"} << "missed" << 0;
        QTest::newRow("callee declined")
            << QStringList{"bob:call_reject:declined"} << "missed" << 0;
        QTest::newRow("callee was busy") << QStringList{"bob:call_reject:busy"} << "" << 0;
        // Accepting is not enough for "ended": the hangup carries no duration, so the call counts
        // as canceled.
        QTest::newRow("never connected")
            << QStringList{"bob:call_accept", "alice:call_hangup"} << "canceled" << 0;
    }
    void eachEndedCallLeavesOneRecord() {
        QFETCH(QStringList, steps);
        QFETCH(QString, status);
        QFETCH(int, durationMs);
        // Alice places the call in every row, so she is the expected sender of the record even
        // where bob ends it.
        send(*aliceWs, "call_invite", {{"callId", "c2"}, {"video", false}});
        for (const QString& step : steps) {
            // "alice:call_hangup:4200" gives three parts, and the last becomes a numeric
            // durationMs. "bob:call_accept" gives two, and only the call id is sent.
            const QStringList parts = step.split(u':');
            WsClient& ws = parts[0] == "alice" ? *aliceWs : *bobWs;
            QJsonObject payload{{"callId", "c2"}};
            if (parts.size() > 2 && parts[1] == "call_hangup")
                payload.insert("durationMs", parts[2].toLongLong());
            if (parts.size() > 2 && parts[1] == "call_reject") payload.insert("reason", parts[2]);
            QCOMPARE(send(ws, parts[1], payload).value("type").toString(), QString("ack"));
        }
        for (const TestAccount* who : {&alice, &bob}) {
            const QList<QJsonObject> records = callRecords(*who);
            QCOMPARE(records.size(), status.isEmpty() ? 0 : 1);
            if (status.isEmpty()) continue;
            QCOMPARE(records[0].value("senderId").toString(), alice.id);
            const QJsonObject content = records[0].value("content").toObject();
            QCOMPARE(content.value("callId").toString(), QString("c2"));
            QCOMPARE(content.value("status").toString(), status);
            QCOMPARE(content.value("video").toBool(), false);
            QCOMPARE(content.value("durationMs").toInt(), durationMs);
            // A missing key also reads as 0 above, so this separately checks that the key is left
            // out when there was no talk.
            QCOMPARE(content.contains("durationMs"), durationMs > 0);
        }
        // The record is also pushed as an ordinary message event, not just stored.
        if (!status.isEmpty()) {
            const QJsonObject event = bobWs->takeEvent("message").value("payload").toObject();
            QCOMPARE(event.value("message").toObject().value("kind").toString(), QString("call"));
        }
    }
};

// Runs with an event loop but no GUI. The .moc include below is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(TestServerCalls)
#include "test_server_calls.moc"
