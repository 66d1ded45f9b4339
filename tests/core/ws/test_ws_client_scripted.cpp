// WsClient against a scripted WebSocket server: frames written, reply routing, dropped frames,
// failure texts of the requests, heartbeat.
#include "await_task.h"
#include "core/ws/ws_client.h"
#include "scripted_ws_server.h"
#include "ws_client_inputs.h"

#include <QJsonArray>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

namespace {
// The failure text of a task, or "ok" when it succeeded.
template <class T>
QString outcomeOf(QCoro::Task<T> task) {
    // The prefix names the exception type, so a table row pins the type as well as the text.
    // Handlers are tried in order, which is why the general one stands last. The task's value is
    // dropped.
    try {
        awaitTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const WsTimeoutError& error) {
        return QStringLiteral("timeout: ") + QString::fromUtf8(error.what());
    } catch (const WsStateError& error) {
        return QStringLiteral("state: ") + QString::fromUtf8(error.what());
    } catch (const WsSendRejected& error) {
        // toString() includes the server's error code, as in "WsSendRejected(forbidden): no".
        return QStringLiteral("rejected: ") + error.toString();
    } catch (const std::exception& error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
}
}  // namespace

// Runs WsClient over a WebSocket connection to a server whose behaviour each test scripts. A test
// builds a Fixture, sets answerAuth and respond, attaches its signal spies and then starts the
// client; in that order, because the first frames and states come as soon as the event loop runs.
// Progress is observed from both ends: the client's states, events and scheduled reconnects, and
// the frames the server recorded. Absence is checked with a marker frame sent last: frames keep
// their order, so once it arrives the earlier ones have been dealt with.
class TestWsClientScripted : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before the client: its address is needed to build the client, and members are
        // destroyed in reverse, so the client goes first.
        test::ScriptedWsServer server;
        std::unique_ptr<WsClient> client;

        // The fixed random value makes the reconnect delays repeatable, so tests can compare them
        // exactly. The client is created but not started, which leaves room to set up the script.
        explicit Fixture(WsSettings settings = test::quickWsSettings(), double r = 0.5) {
            client = std::make_unique<WsClient>(server.apiBase(),
                                                test::fixedToken(QStringLiteral("tok-1")), settings,
                                                test::fixedRandom(r));
        }
        // Starts the client and spins the event loop until it is signed in. Returns false when
        // qWaitFor's default time runs out, so callers wrap it in QVERIFY.
        bool connect() {
            client->start();
            return QTest::qWaitFor([this] { return client->state() == WsState::connected; });
        }
    };

private slots:
    void authenticatesWithTheToken() {
        Fixture f;
        QSignalSpy states(f.client.get(), &WsClient::states);
        QVERIFY(f.connect());
        // Exactly three changes: no state is skipped or reported twice on a plain sign-in.
        QCOMPARE(states.size(), 3);
        QCOMPARE(toString(states.at(0).at(0).value<WsState>()), toString(WsState::connecting));
        QCOMPARE(toString(states.at(1).at(0).value<WsState>()), toString(WsState::authenticating));
        QCOMPARE(toString(states.at(2).at(0).value<WsState>()), toString(WsState::connected));
        // value(0) gives an empty object if no auth frame came, so the comparison fails instead of
        // reading past the end.
        const QJsonObject auth = f.server.framesOfType(QStringLiteral("auth")).value(0);
        QCOMPARE(auth.value("payload").toObject(),
                 (QJsonObject{{"token", "tok-1"}, {"platform", "windows"}}));
        // 36 characters is a UUID in text form with hyphens and without braces.
        QCOMPARE(auth.value("id").toString().size(), 36);
        QCOMPARE(f.server.socket()->requestUrl().path(), QStringLiteral("/api/v1/ws"));
    }

    void refusedOrUnansweredAuthReconnects_data() {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("refused") << true;
        QTest::newRow("no reply") << false;
    }
    void refusedOrUnansweredAuthReconnects() {
        QFETCH(bool, refuse);
        WsSettings settings = test::quickWsSettings();
        // The row without a reply ends each attempt through this timeout; 40 ms keeps three
        // attempts short.
        settings.authTimeout = std::chrono::milliseconds(40);
        Fixture f(settings);
        // Switches off the server's own sign-in reply and leaves the answer to the script below.
        f.server.answerAuth = false;
        f.server.respond = [&](const QJsonObject& frame) {
            if (refuse && frame.value("type").toString() == QLatin1String("auth")) {
                f.server.reply(frame, QStringLiteral("error"),
                               QJsonObject{{"code", "unauthorized"}, {"message", "no"}});
            }
        };
        QSignalSpy delays(f.client.get(), &WsClient::reconnectScheduled);
        f.client->start();
        QTRY_COMPARE_GE(delays.size(), 3);
        // The delay doubles with each failed attempt, and a refusal counts the same as silence.
        QCOMPARE(test::delaysOf(delays, 3), QStringLiteral("10 20 40"));
        QVERIFY(f.client->state() != WsState::connected);
        QVERIFY(f.server.connections >= 3);

        // Once authentication succeeds the back-off starts again from the beginning.
        f.server.answerAuth = true;
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        // Drops the delays of the failed attempts, so the first entry below belongs to the close
        // that follows.
        delays.clear();
        f.server.socket()->close();
        QTRY_COMPARE_GE(delays.size(), 1);
        // 10 ms is the first step again; without the reset the doubling would have gone on from
        // 40.
        QCOMPARE(delays.at(0).at(0).toInt(), 10);
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
    }

    // A refused token is renewed once, at the next attempt, which follows at once however the
    // server goes on after refusing: a real server closes the socket with the refusal, and that
    // close is read in the same pass as the refusal. A sign-in left unanswered renews nothing and
    // waits out the back-off.
    void refusedTokenIsRenewedAtTheNextAttempt_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("renewed");
        QTest::addColumn<QString>("offeredNext");
        QTest::addColumn<int>("waitBeforeNext");
        // "renewed" lists the tokens handed to the renewal callback, "offeredNext" is the token in
        // the second auth frame, and a wait of 0 means the next attempt is made without back-off.
        QTest::newRow("refused, socket kept open") << "refuse"
                                                   << "tok-1"
                                                   << "tok-2" << 0;
        QTest::newRow("refused, socket closed with it") << "refuse and close"
                                                        << "tok-1"
                                                        << "tok-2" << 0;
        // Silence says nothing about the token: the callback is not called, tok-1 is offered again
        // and the first back-off step of 10 ms applies.
        QTest::newRow("no reply") << "none"
                                  << ""
                                  << "tok-1" << 10;
    }
    void refusedTokenIsRenewedAtTheNextAttempt() {
        QFETCH(QString, answer);
        QFETCH(QString, renewed);
        QFETCH(QString, offeredNext);
        QFETCH(int, waitBeforeNext);
        WsSettings settings = test::quickWsSettings();
        settings.authTimeout = std::chrono::milliseconds(40);
        Fixture f(settings);
        QStringList renewals;
        // A coroutine: the refused token is taken by value, so it lives in the coroutine's frame.
        // The captured reference lives in the closure, not in that frame.
        f.client->setTokenRenewal(
            [&renewals](QString refused) -> QCoro::Task<std::optional<QString>> {
                renewals << refused;
                co_return QStringLiteral("tok-2");
            });
        f.server.answerAuth = false;
        f.server.respond = [&](const QJsonObject& frame) {
            if (frame.value("type").toString() != QLatin1String("auth")) return;
            const QString token = frame.value("payload").toObject().value("token").toString();
            // The server confirms tok-2 and nothing else, so the client can sign in only after a
            // renewal.
            if (token == QLatin1String("tok-2")) {
                f.server.reply(frame, QStringLiteral("auth_ok"), QJsonObject{{"userId", "1"}});
            } else if (answer != QLatin1String("none")) {
                f.server.reply(frame, QStringLiteral("error"),
                               QJsonObject{{"code", "unauthorized"}, {"message", "no"}});
                if (answer == QLatin1String("refuse and close"))
                    f.server.socket()->close(QWebSocketProtocol::CloseCodePolicyViolated);
            }
        };
        QSignalSpy scheduled(f.client.get(), &WsClient::reconnectScheduled);
        f.client->start();
        // Waits for the second attempt rather than for a connection, as the row without a reply
        // never connects.
        QTRY_VERIFY(f.server.framesOfType(QStringLiteral("auth")).size() >= 2);
        const QJsonObject second = f.server.framesOfType(QStringLiteral("auth")).at(1);
        QCOMPARE(second.value("payload").toObject().value("token").toString(), offeredNext);
        QCOMPARE(scheduled.at(0).at(0).toInt(), waitBeforeNext);
        // A repeated renewal would show up as a second word here, and no renewal as an empty
        // string.
        QCOMPARE(renewals.join(u' '), renewed);
        if (!renewed.isEmpty()) {
            QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
            // Counted again once connected: the successful sign-in must not have asked for another
            // token.
            QCOMPARE(renewals.size(), 1);
        }
    }

    void repliesAreRoutedByIdAndAcksAlsoPublished() {
        Fixture f;
        QList<QJsonObject> requests;
        // Frames are collected and left unanswered, so that all three requests are in flight
        // together.
        f.server.respond = [&](const QJsonObject& frame) { requests << frame; };
        QVERIFY(f.connect());
        QSignalSpy events(f.client.get(), &WsClient::events);
        QSignalSpy received(&f.server, &test::ScriptedWsServer::frameReceived);

        // The tasks are started but not awaited yet. Their frames arrive in this order:
        // requests[0] is the presence query, [1] the pin, [2] the message.
        auto presence = f.client->getPresence({QStringLiteral("u1")});
        auto pin = f.client->pin(QStringLiteral("c1"), 5);
        auto send = f.client->sendMessage(QStringLiteral("c1"), QStringLiteral("m1"), "hi");
        QTRY_COMPARE_GE(received.size(), 3);
        // The auth frame is not among them; the server answered it itself.
        QCOMPARE(requests.size(), 3);
        QCOMPARE(f.client->pendingRequestCount(), 3);

        // Answered in the reverse order; each request gets its own reply.
        f.server.reply(requests[2], QStringLiteral("message_ack"), QJsonObject{{"seq", 9}});
        f.server.reply(requests[1], QStringLiteral("ack"), QJsonObject{{"pinned", true}});
        f.server.reply(requests[0], QStringLiteral("presence"), QJsonObject{{"u1", "online"}});
        // A reply to an unknown id belongs to no request, so it is published as an event instead
        // of being lost.
        f.server.send({{"type", "presence"}, {"replyTo", "nobody-waits"}, {"payload", 1}});
        f.server.send({{"type", "new_message"}, {"payload", QJsonObject{{"seq", 10}}}});

        // Each task yields the payload sent for its own id, although the answers came in reverse.
        QCOMPARE(awaitTask(std::move(send)), (QJsonObject{{"seq", 9}}));
        QCOMPARE(awaitTask(std::move(pin)), (QJsonObject{{"pinned", true}}));
        QCOMPARE(awaitTask(std::move(presence)), (QJsonObject{{"u1", "online"}}));
        QTRY_COMPARE_GE(events.size(), 4);
        QStringList types;
        for (const auto& arguments : events) {
            types << arguments.at(0).toJsonObject().value("type").toString();
        }
        // Events come in order of arrival. Both acks were published besides completing their
        // requests, whereas the answered presence reply was not: the one listed here is the reply
        // nobody waited for, as the next check shows.
        QCOMPARE(types, (QStringList{"message_ack", "ack", "presence", "new_message"}));
        QCOMPARE(events.at(2).at(0).toJsonObject().value("replyTo").toString(),
                 QStringLiteral("nobody-waits"));
        QCOMPARE(f.client->pendingRequestCount(), 0);
    }

    // Nothing the server says before it confirmed the sign-in reaches the listeners: not before
    // the reply, and not after a refusal.
    void framesBeforeSignInAreDropped_data() {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("then confirmed") << false;
        QTest::newRow("then refused") << true;
    }
    void framesBeforeSignInAreDropped() {
        QFETCH(bool, refuse);
        WsSettings settings = test::quickWsSettings();
        // Long enough that the sign-in timeout cannot step in; in the refused row the new attempt
        // must come from the refusal.
        settings.authTimeout = std::chrono::seconds(30);
        Fixture f(settings);
        f.server.answerAuth = false;
        // Only the first attempt is refused. The second is confirmed, which lets connect() succeed
        // in both rows.
        bool refused = false;
        f.server.respond = [&](const QJsonObject& frame) {
            if (frame.value("type").toString() != QLatin1String("auth")) return;
            f.server.send({{"type", "message"}, {"payload", QJsonObject{{"early", 1}}}});
            f.server.send({{"type", "presence"}, {"replyTo", "nobody"}, {"payload", 1}});
            if (refuse && !refused) {
                refused = true;
                f.server.reply(frame, QStringLiteral("error"), QJsonObject{{"code", "no"}});
                // Follows the refusal on the same socket and must be dropped like the frames
                // before it.
                f.server.send({{"type", "message"}, {"payload", QJsonObject{{"refused", 1}}}});
                return;
            }
            f.server.reply(frame, QStringLiteral("auth_ok"), QJsonObject{{"userId", "1"}});
            // The first frame sent after the confirmation, and so the only one that may reach the
            // listeners.
            f.server.send({{"type", "marker"}});
        };
        // Attached before connecting; otherwise early frames that slipped through would go
        // unnoticed.
        QSignalSpy events(f.client.get(), &WsClient::events);
        QVERIFY(f.connect());
        QTRY_COMPARE_GE(events.size(), 1);
        // Gives a wrongly published frame a moment to appear before the count is checked.
        QTest::qWait(20);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).toJsonObject().value("type").toString(),
                 QStringLiteral("marker"));
    }

    void undecodableFramesAreDropped() {
        Fixture f;
        QVERIFY(f.connect());
        QSignalSpy events(f.client.get(), &WsClient::events);
        // Valid JSON, but in a binary frame. The next three are text frames: one that is no JSON,
        // one holding a list and one holding a bare string; a message has to be an object.
        f.server.sendBinary(QByteArrayLiteral("{\"type\":\"binary\"}"));
        f.server.sendText(QStringLiteral("not json"));
        f.server.sendText(QStringLiteral("[{\"type\":\"list\"}]"));
        f.server.sendText(QStringLiteral("\"text\""));
        f.server.send({{"type", "marker"}});
        QTRY_COMPARE_GE(events.size(), 1);
        QTest::qWait(20);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).toJsonObject().value("type").toString(),
                 QStringLiteral("marker"));
        // Bad frames are skipped one by one, without costing the connection.
        QCOMPARE(toString(f.client->state()), toString(WsState::connected));
    }

    // A frame over the limit is never handed on: the connection ends and a new one follows,
    // where frames within the limit pass again.
    void anOversizedFrameEndsTheConnection() {
        WsSettings settings = test::quickWsSettings();
        settings.maxIncomingFrameBytes = 4096;
        Fixture f(settings);
        QVERIFY(f.connect());
        QSignalSpy events(f.client.get(), &WsClient::events);
        // The 8192 characters of payload alone are twice the limit of 4096.
        f.server.send({{"type", "huge"}, {"payload", QString(8192, QLatin1Char('x'))}});
        // The second connection is the client's own reconnect; nothing in the test asks for it.
        QTRY_COMPARE(f.server.connections, 2);
        QTRY_COMPARE(toString(f.client->state()), toString(WsState::connected));
        // 2048 characters plus the surrounding frame stay under 4096. The spy has been listening
        // since before the large frame, so a count of one also proves that frame was not
        // published.
        f.server.send({{"type", "marker"}, {"payload", QString(2048, QLatin1Char('x'))}});
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).toJsonObject().value("type").toString(),
                 QStringLiteral("marker"));
    }

    void frameTexts() {
        Fixture f;
        f.server.respond = [&](const QJsonObject& frame) {
            // Requests carry an id and wait for an answer; frames without one expect none and get
            // none.
            if (frame.contains("id")) f.server.reply(frame, QStringLiteral("ok"), QJsonObject());
        };
        QVERIFY(f.connect());
        QSignalSpy received(&f.server, &test::ScriptedWsServer::frameReceived);

        // Each request is awaited before the next is sent, which fixes the order of the frames
        // compared below.
        awaitTask(f.client->sendMessage(QStringLiteral("c1"), QStringLiteral("m1"), "hi",
                                        QStringLiteral("text"), std::nullopt, 17));
        // ordered_json keeps members in insertion order, and the comparison below is on the text
        // as written.
        const nlohmann::ordered_json location{{"lat", 1.5}, {"lon", 2.5}};
        // No text and no reply reference: the location members become the content, forwardedFrom
        // is added to them, and the absent values leave no member behind.
        awaitTask(f.client->sendMessage(QStringLiteral("c1"), QStringLiteral("m2"), {},
                                        QStringLiteral("location"), location, std::nullopt,
                                        nlohmann::ordered_json{{"chatId", "c0"}, {"seq", 3}}));
        awaitTask(f.client->callHangup(QStringLiteral("k1"), QStringLiteral("c1")));
        awaitTask(f.client->updateLocation(QStringLiteral("c1"), 4, 1.25, 2.5, true));
        // These two return nothing to await; their arrival is seen in the count of six frames,
        // four requests and two without an id.
        f.client->typing(QStringLiteral("c1"));
        f.client->callIce(QStringLiteral("k1"), QStringLiteral("c1"),
                          nlohmann::ordered_json{{"candidate", "x"}});
        QTRY_COMPARE_GE(received.size(), 6);

        // Only the payloads, as written (member order included), and whether an id was sent.
        QStringList written;
        // The first text is the auth frame, so it is skipped.
        for (const QString& text : f.server.texts.mid(1)) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            // The search text is 10 characters long, so at + 10 is where the payload starts.
            // chopped(1) removes the frame's closing brace, which works because the payload is the
            // last member.
            const qsizetype at = text.indexOf(QLatin1String("\"payload\":"));
            written << frame.value("type").toString() + (frame.contains("id") ? " id " : " ") +
                           text.mid(at + 10).chopped(1);
        }
        QCOMPARE(
            written,
            (QStringList{
                R"(send_message id {"chatId":"c1","clientMsgId":"m1","kind":"text","content":{"text":"hi","replyToSeq":17}})",
                R"(send_message id {"chatId":"c1","clientMsgId":"m2","kind":"location","content":{"lat":1.5,"lon":2.5,"forwardedFrom":{"chatId":"c0","seq":3}}})",
                R"(call_hangup id {"callId":"k1","chatId":"c1"})",
                R"(update_location id {"chatId":"c1","seq":4,"lat":1.25,"lon":2.5,"stop":true})",
                R"(typing {"chatId":"c1"})",
                R"(call_ice {"callId":"k1","chatId":"c1","candidate":{"candidate":"x"}})",
            }));
        // forwardedFrom went into the frame and not into the caller's object.
        QCOMPARE(location.dump(), std::string(R"({"lat":1.5,"lon":2.5})"));
    }

    // What each operation answers for a refusal or a missing reply.
    void failureTexts_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("answer");  // "none", or the reply's JSON without "replyTo"
        QTest::addColumn<QString>("expected");
        QTest::newRow("send: no reply") << "send"
                                        << "none"
                                        << "timeout: message_ack timeout";
        QTest::newRow("send: refused")
            << "send"
            << R"({"type":"error","payload":{"code":"forbidden","message":"no"}})"
            << "rejected: WsSendRejected(forbidden): no";
        // Without a payload the code falls back to internal_error and the message to the text
        // "null".
        QTest::newRow("send: refused, no payload")
            << "send"
            << R"({"type":"error"})"
            << "rejected: WsSendRejected(internal_error): null";
        // A payload that is plain text becomes the message, again with the fallback code.
        QTest::newRow("send: refused, payload text")
            << "send"
            << R"({"type":"error","payload":"boom"})"
            << "rejected: WsSendRejected(internal_error): boom";
        // The type of the reply is right but its payload is a list, so the request fails with an
        // error that is neither a timeout nor a rejection.
        QTest::newRow("send: ack without payload object")
            << "send"
            << R"({"type":"message_ack","payload":[1]})"
            << "other: send_message reply: the payload is not an object";
        QTest::newRow("pin: no reply") << "pin"
                                       << "none"
                                       << "timeout: pin ack timeout";
        // Apart from sending, a refusal is a state error that quotes the server's payload as JSON.
        QTest::newRow("vote: refused")
            << "vote"
            << R"({"type":"error","payload":{"code":"closed","message":"poll closed"}})"
            << R"(state: vote error: {"code":"closed","message":"poll closed"})";
        QTest::newRow("presence: no reply") << "presence"
                                            << "none"
                                            << "timeout: get_presence ack timeout";
        // With no payload to quote, the whole frame is quoted. <id> stands for the request's id,
        // which is known only at run time; the members are in alphabetical order because
        // QJsonObject sorts its keys.
        QTest::newRow("presence: refused, no payload")
            << "presence"
            << R"({"type":"error"})"
            << R"(state: get_presence error: {"replyTo":"<id>","type":"error"})";
        // A reply lacking its payload is accepted here, unlike the message_ack row above.
        QTest::newRow("presence: reply without payload") << "presence"
                                                         << R"({"type":"presence"})"
                                                         << "ok";
        QTest::newRow("invite: no reply") << "invite"
                                          << "none"
                                          << "timeout: call_invite ack timeout";
        QTest::newRow("invite: refused")
            << "invite"
            << R"({"type":"error","payload":{"code":"busy","message":"x"}})"
            << R"(state: call_invite error: {"code":"busy","message":"x"})";
        // Marking as read answers with a bool instead of throwing: false when no reply came. In
        // the next row even an error reply gives true.
        QTest::newRow("mark read: no reply") << "markRead"
                                             << "none"
                                             << "false";
        QTest::newRow("mark read: refused") << "markRead"
                                            << R"({"type":"error"})"
                                            << "true";
    }
    void failureTexts() {
        QFETCH(QString, operation);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        WsSettings settings = test::quickWsSettings();
        // The operations under test do not share one timeout, so all three are shortened to keep
        // the "none" rows quick.
        settings.requestTimeout = std::chrono::milliseconds(40);
        settings.sendMessageTimeout = std::chrono::milliseconds(40);
        settings.markReadTimeout = std::chrono::milliseconds(40);
        Fixture f(settings);
        QString requestId;
        f.server.respond = [&](const QJsonObject& frame) {
            requestId = frame.value("id").toString();
            if (answer == QLatin1String("none")) return;
            QJsonObject reply = QJsonDocument::fromJson(answer.toUtf8()).object();
            // Added here because the id is created anew for each request and cannot stand in the
            // table.
            reply.insert("replyTo", requestId);
            f.server.send(reply);
        };
        QVERIFY(f.connect());
        QString outcome;
        if (operation == QLatin1String("send")) {
            outcome =
                outcomeOf(f.client->sendMessage(QStringLiteral("c1"), WsClient::newId(), "x"));
        } else if (operation == QLatin1String("pin")) {
            outcome = outcomeOf(f.client->pin(QStringLiteral("c1"), 1));
        } else if (operation == QLatin1String("vote")) {
            outcome = outcomeOf(f.client->vote(QStringLiteral("p1"), {QStringLiteral("o1")}));
        } else if (operation == QLatin1String("presence")) {
            outcome = outcomeOf(f.client->getPresence({QStringLiteral("u1")}));
        } else if (operation == QLatin1String("invite")) {
            outcome =
                outcomeOf(f.client->callInvite(QStringLiteral("k1"), QStringLiteral("c1"), true));
        } else {
            // Awaited directly, since its result is the value itself. This branch takes each
            // operation not named above, so a new one needs its own branch.
            outcome = awaitTask(f.client->markRead(QStringLiteral("c1"), 3))
                          ? QStringLiteral("true")
                          : QStringLiteral("false");
        }
        QCOMPARE(outcome, QString(expected).replace(QLatin1String("<id>"), requestId));
        // A timed-out or refused request must be forgotten as well, or its entry would stay
        // behind.
        QCOMPARE(f.client->pendingRequestCount(), 0);
    }

    void heartbeat() {
        WsSettings settings = test::quickWsSettings();
        settings.heartbeatInterval =
            std::chrono::milliseconds(30);  // longer than the pong wait, as by default
        settings.pongTimeout = std::chrono::milliseconds(15);
        Fixture f(settings);
        QVERIFY(f.connect());
        QSignalSpy events(f.client.get(), &WsClient::events);
        QSignalSpy delays(f.client.get(), &WsClient::reconnectScheduled);
        QSignalSpy received(&f.server, &test::ScriptedWsServer::frameReceived);
        // A pong is awaited 15 ms only: the waits below run the event loop without pause (on the
        // spies' signals), as the pauses between QTRY_* passes would leave pings unanswered.
        while (received.size() < 3) QVERIFY(received.wait());
        const QList<QJsonObject> pings = f.server.framesOfType(QStringLiteral("ping"));
        QVERIFY(pings.size() >= 3);
        // A ping is just a type and an id; the pong refers back to that id.
        QVERIFY(!pings[0].contains("payload"));
        QCOMPARE(pings[0].value("id").toString().size(), 36);
        // Pings answered in time must not lead to a reconnect.
        QCOMPARE(delays.size(), 0);
        QCOMPARE(f.client->pendingRequestCount(), 0);

        // A pong for a ping that is no longer awaited is an event like any other.
        f.server.send({{"type", "pong"}, {"replyTo", pings[0].value("id")}});
        while (events.isEmpty()) QVERIFY(events.wait());
        QCOMPARE(events.at(0).at(0).toJsonObject().value("type").toString(),
                 QStringLiteral("pong"));

        // Pings left unanswered end the connection, and it comes back.
        f.server.answerPings = false;
        // Attached while still connected, so the first recorded state is the loss of the
        // connection. It is due after at most one interval and one pong wait, about 30 + 15 ms.
        QSignalSpy states(f.client.get(), &WsClient::states);
        while (delays.isEmpty()) QVERIFY(delays.wait());
        // The first back-off step, as the earlier sign-in had succeeded.
        QCOMPARE(delays.at(0).at(0).toInt(), 10);
        QCOMPARE(toString(states.at(0).at(0).value<WsState>()), toString(WsState::disconnected));
        // Answered again before the new connection is up, or that one would be ended in the same
        // way.
        f.server.answerPings = true;
        while (f.client->state() != WsState::connected) QVERIFY(states.wait());
    }
};

QTEST_GUILESS_MAIN(TestWsClientScripted)
#include "test_ws_client_scripted.moc"
