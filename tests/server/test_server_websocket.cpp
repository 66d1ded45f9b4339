// The WebSocket at /api/v1/ws: envelope, auth, heartbeat and the connection fault switches.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

// Exercises the server's WebSocket from the client side: sign-in, pings, malformed or oversized
// frames, and faults switched on through server->faults(). Each test and data row gets a new
// server with a 300 ms limit for signing in, so a test that needs a longer-lived socket
// authenticates soon after connecting. A reply carries replyTo and is matched to its request,
// while an event carries none and is fetched with takeEvent; several tests rely on that
// difference.
class TestServerWebSocket : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StandInServer> server;
    TestAccount alice;

    // Returns an open socket that is not yet signed in, or null if it does not open. The sign-in
    // deadline applies from here on.
    std::unique_ptr<WsClient> connected() {
        auto ws = std::make_unique<WsClient>(server->origin());
        if (!ws->open()) return nullptr;
        return ws;
    }

private slots:
    void init() {
        server = std::make_unique<StandInServer>();
        ServerOptions options;
        // Short enough for silentSocketIsClosed to finish quickly, and below the 500 ms that
        // authAndPing waits to show that a signed-in socket outlives it.
        options.unauthenticatedSocketTimeoutMs = 300;
        QVERIFY(server->start(options));
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
    }
    void cleanup() { server.reset(); }

    void authAndPing() {
        auto ws = connected();
        QVERIFY(ws);
        // The count is already 1 before signing in, so it covers sockets that have not
        // authenticated.
        QCOMPARE(server->openSocketCount(), 1);
        const QJsonObject ok = ws->authenticate(alice.accessToken);
        QCOMPARE(ok.value("type").toString(), QStringLiteral("auth_ok"));
        const QString id = newId();
        ws->sendFrame(QJsonObject{{"type", "ping"}, {"id", id}});
        // The 100 ms wait also gives the pong time to arrive. Being a reply, it is not taken as an
        // event and stays in frames, where the search below finds it by id.
        const QJsonObject pong = ws->takeEvent("pong", 100);  // replies are not events
        QVERIFY(pong.isEmpty());
        const auto it =
            std::find_if(ws->frames.begin(), ws->frames.end(),
                         [&](const QJsonObject& f) { return f.value("replyTo").toString() == id; });
        QVERIFY(it != ws->frames.end());
        QCOMPARE(it->value("type").toString(), QStringLiteral("pong"));
        // The socket stays open past the authentication deadline once signed in.
        QVERIFY(!ws->waitClosed(500));
    }

    // A message over the limit, in one frame or spread over several, closes the socket with
    // 1009; one just under it is read (and refused as a frame).
    void oversizedMessagesCloseTheSocket_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<bool>("closes");
        // The limit set below is 4096 bytes. Here 5000 bytes fit in a single frame, so that frame
        // alone is over it.
        QTest::newRow("one large frame") << 5000 << 65536 << true;
        // Five frames of 1000 bytes each pass on their own; their sum of 5000 is what breaks the
        // limit.
        QTest::newRow("small frames, large message") << 5000 << 1000 << true;
        // Four frames add up to 4000, under 4096, so the message is read whole.
        QTest::newRow("within the limit") << 4000 << 1000 << false;
    }
    void oversizedMessagesCloseTheSocket() {
        QFETCH(int, size);
        QFETCH(int, frameSize);
        QFETCH(bool, closes);
        ServerOptions options;
        options.maxWebSocketMessageBytes = 4096;
        // Options are given at start, so the limit needs a new server in place of the one from
        // init. Alice is created again because her account and token belonged to the old one.
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start(options));
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        auto ws = connected();
        QVERIFY(ws);
        QCOMPARE(ws->authenticate(alice.accessToken).value("type").toString(),
                 QStringLiteral("auth_ok"));
        // Must be set before sending, as it decides how the socket splits the messages that
        // follow. The text is plain ASCII, so its length in characters equals its size in bytes.
        ws->socket().setOutgoingFrameSize(quint64(frameSize));
        ws->sendText(QString(size, u'x'));
        if (closes) {
            QVERIFY(ws->waitClosed());
            QCOMPARE(ws->socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        } else {
            // The text is not JSON and so has no id to reply to; the error therefore comes as an
            // event, unlike in badFramesGetErrors.
            QCOMPARE(ws->takeEvent("error").value("payload").toObject().value("code").toString(),
                     QStringLiteral("bad_frame"));
            QVERIFY(ws->isOpen());
        }
    }

    void refusedAuthClosesTheSocket_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("switchOn");
        QTest::newRow("bad token") << "x.y.z" << false;
        QTest::newRow("no token") << "" << false;
        // "valid" is a marker that the test swaps for alice's token, which does not exist yet when
        // the rows are built. A good token is needed here so that the switch alone explains the
        // refusal.
        QTest::newRow("refused by switch") << "valid" << true;
    }
    void refusedAuthClosesTheSocket() {
        QFETCH(QString, token);
        QFETCH(bool, switchOn);
        server->faults().refuseAuth(switchOn);
        auto ws = connected();
        QVERIFY(ws);
        const QJsonObject reply = ws->authenticate(token == "valid" ? alice.accessToken : token);
        QCOMPARE(reply.value("type").toString(), QStringLiteral("error"));
        // The error reply has to arrive before the close, so a client can learn why it was cut
        // off.
        QCOMPARE(reply.value("payload").toObject().value("code").toString(),
                 QStringLiteral("unauthorized"));
        QVERIFY(ws->waitClosed());
    }

    void expiredTokenIsRefused() {
        // Alice's token was issued in init, so it is among those that expire here.
        server->faults().expireTokensNow();
        auto ws = connected();
        QCOMPARE(ws->authenticate(alice.accessToken).value("type").toString(),
                 QStringLiteral("error"));
    }

    void requestsBeforeAuthAreRefused() {
        auto ws = connected();
        const QJsonObject reply = ws->request("send_message", QJsonObject{{"chatId", "1"}});
        QCOMPARE(reply.value("type").toString(), QStringLiteral("error"));
        // The code is about the missing sign-in and not about the chat id, so authentication is
        // checked first.
        QCOMPARE(reply.value("payload").toObject().value("code").toString(),
                 QStringLiteral("unauthorized"));
    }

    void silentSocketIsClosed() {
        auto ws = connected();
        // The server should close after about 300 ms; 3000 is slack for a slow machine.
        QVERIFY(ws->waitClosed(3000));
        // Retried, because the client can see the close before the server has dropped the socket
        // from its count.
        QTRY_COMPARE(server->openSocketCount(), 0);
    }

    void badFramesGetErrors_data() {
        QTest::addColumn<QJsonObject>("frame");
        QTest::addColumn<QString>("code");
        // The frame still has an id, so even without a type the error can be sent as a reply to
        // "1".
        QTest::newRow("no type") << QJsonObject{{"id", "1"}} << "bad_frame";
        // The type is a known one, so the fault lies in the payload and the code differs from
        // bad_frame.
        QTest::newRow("payload not object")
            << QJsonObject{{"type", "mark_read"}, {"id", "1"}, {"payload", 5}}
            << "validation_error";
        QTest::newRow("unknown type")
            << QJsonObject{{"type", "teleport"}, {"id", "1"}, {"payload", QJsonObject{}}}
            << "unknown_type";
    }
    void badFramesGetErrors() {
        QFETCH(QJsonObject, frame);
        QFETCH(QString, code);
        auto ws = connected();
        ws->authenticate(alice.accessToken);
        ws->sendFrame(frame);
        QVERIFY(ws->takeEvent("error", 100).isEmpty());  // it is a reply: it carries replyTo
        // Searches the frames already received and retries until the reply turns up. A missing key
        // gives an undefined value that equals none of these strings, so unrelated frames do not
        // match.
        QTRY_VERIFY(std::any_of(ws->frames.begin(), ws->frames.end(), [&](const QJsonObject& f) {
            return f.value("type") == "error" && f.value("replyTo") == "1" &&
                   f.value("payload").toObject().value("code") == code;
        }));
        // A non-JSON frame changes nothing either: the socket stays usable.
        QVERIFY(ws->isOpen());
    }

    void ignoredPings() {
        auto ws = connected();
        ws->authenticate(alice.accessToken);
        server->faults().ignorePings();
        // An empty object means that no reply came within 200 ms. The second ping uses the same
        // socket, so the switch takes effect on open connections and an ignored ping does not
        // close them.
        QVERIFY(ws->request("ping", {}, 200).isEmpty());
        server->faults().ignorePings(false);
        QCOMPARE(ws->request("ping").value("type").toString(), QStringLiteral("pong"));
    }

    void droppedAndDelayedReplies() {
        auto ws = connected();
        server->faults().dropReplies("auth");
        // Waiting 200 ms stays below the 300 ms sign-in limit, leaving time for the second attempt
        // on the same socket.
        QVERIFY(ws->request("auth", QJsonObject{{"token", alice.accessToken}}, 200).isEmpty());
        // Without this the next auth reply would be dropped as well.
        server->faults().reset();
        server->faults().delayReplies("ping", 150);
        ws->authenticate(alice.accessToken);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ws->request("ping").value("type").toString(), QStringLiteral("pong"));
        // Slightly under the 150 ms delay, to allow for timer rounding.
        QVERIFY(timer.elapsed() >= 140);
    }

    void closeAllSockets() {
        auto one = connected();
        auto two = connected();
        one->authenticate(alice.accessToken);
        // One socket is signed in and the other is not; both are counted, and both must be closed
        // by the switch.
        QCOMPARE(server->openSocketCount(), 2);
        server->faults().closeAllSockets();
        QVERIFY(one->waitClosed());
        QVERIFY(two->waitClosed());
        QTRY_COMPARE(server->openSocketCount(), 0);
        // Reconnecting works straight away.
        auto again = connected();
        QCOMPARE(again->authenticate(alice.accessToken).value("type").toString(),
                 QStringLiteral("auth_ok"));
    }

    void plainGetOnTheSocketPathIsAnEnvelope() {
        HttpClient http(server->origin());
        const auto r = http.call("GET", "/ws", {}, alice.accessToken);
        // The exact status is left open; what matters is that an ordinary GET with a valid token
        // fails with an error code in the body.
        QVERIFY(r.status >= 400);
        QVERIFY(!r.errorCode().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerWebSocket)
#include "test_server_websocket.moc"
