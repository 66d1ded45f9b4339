// Blocks and reports over REST: who may call, what each body must hold, the blocked list's
// shape, and that a block changes nothing else of the server's behaviour.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QJsonDocument>
#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

class TestServerModeration : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;
    TestAccount alice, bob, carol;

    // The token is read from the account at the time of the call, so it belongs to the server that
    // init has just started. A null who means alice.
    HttpResult call(const QByteArray& method, const QString& path, const QJsonValue& body = {},
                    const TestAccount* who = nullptr) {
        return http->call(method, path, body, (who ? *who : alice).accessToken);
    }

private slots:
    void init() {
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start());
        // The client is built from the server's origin, so the server has to be started first.
        http = std::make_unique<HttpClient>(server->origin());
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        // Bob's empty display name is what blockedListShape later expects back as an empty string.
        bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "");
        carol = server->createAccount("carol@veltro.test", "carol", "carol-pass", "Carol");
    }
    void cleanup() {
        // Reverse order of init: the client goes before the server it talks to.
        http.reset();
        server.reset();
    }

    void everyRouteWantsAToken_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // The column type must match exactly, so the method is wrapped in QByteArray; a bare
        // literal is stored as QString, which suits the path column.
        QTest::newRow("list") << QByteArray("GET") << "/blocks";
        QTest::newRow("block") << QByteArray("POST") << "/blocks";
        QTest::newRow("unblock") << QByteArray("DELETE") << "/blocks/1";
        QTest::newRow("report") << QByteArray("POST") << "/reports";
    }
    void everyRouteWantsAToken() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // Goes to http directly, since call would add alice's token. A signed-in POST to /blocks
        // with this same empty object gets 400, so 401 shows that the token is checked before the
        // body.
        QCOMPARE(http->call(method, path, QJsonObject{}).status, 401);
    }

    void blockedListShape() {
        const QString photo = server->createAttachment(carol.id, "jpeg bytes");
        QCOMPARE(call("PATCH", "/users/me", QJsonObject{{"avatarKey", photo}}, &carol).status, 200);
        // Ids as text or as numbers.
        QCOMPARE(call("POST", "/blocks", QJsonObject{{"userId", bob.id}}).status, 200);
        QCOMPARE(call("POST", "/blocks", QJsonObject{{"userId", carol.id.toLongLong()}}).status,
                 200);
        const HttpResult list = call("GET", "/blocks");
        QCOMPARE(list.status, 200);
        QVERIFY(list.contentType.startsWith("application/json"));
        const QJsonArray users = list.array();
        // A failed QCOMPARE returns from the test, so the two indexed reads below run with both
        // entries present.
        QCOMPARE(users.size(), 2);
        // Carol was blocked last and is expected first. Whole objects are compared, so an extra or
        // missing key fails the test as surely as a wrong value.
        QCOMPARE(
            users[0].toObject(),
            (QJsonObject{
                {"id", carol.id}, {"username", "carol"}, {"name", "Carol"}, {"avatarKey", photo}}));
        // No avatar: the key is left out; no name: "".
        QCOMPARE(users[1].toObject(),
                 (QJsonObject{{"id", bob.id}, {"username", "bob"}, {"name", ""}}));
    }

    void blockBodies_data() {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("no userId") << QJsonValue(QJsonObject{}) << 400 << "validation_error";
        QTest::newRow("userId null")
            << QJsonValue(QJsonObject{{"userId", QJsonValue()}}) << 400 << "validation_error";
        QTest::newRow("userId a flag")
            << QJsonValue(QJsonObject{{"userId", true}}) << 400 << "validation_error";
        // A body that is valid JSON but not an object gets its own code, distinct from an object
        // with a bad field.
        QTest::newRow("not an object") << QJsonValue(QJsonArray{1}) << 400 << "bad_json";
        // The id is well formed but belongs to no account, so the answer is 404 and not a
        // validation error.
        QTest::newRow("unknown user")
            << QJsonValue(QJsonObject{{"userId", "424242"}}) << 404 << "not_found";
    }
    void blockBodies() {
        QFETCH(QJsonValue, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const HttpResult result = call("POST", "/blocks", body);
        QCOMPARE(result.status, status);
        QCOMPARE(result.errorCode(), code);
        // Whatever the refusal, alice's list must still be empty: a rejected body leaves no block
        // behind.
        QCOMPARE(call("GET", "/blocks").array().size(), 0);
    }

    void reportBodies_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QJsonObject user{{"targetType", "user"}, {"reason", "spam"}};
        // Takes the body by value, so user stays unchanged as the base for the other rows. Calls
        // nest to set several keys.
        auto with = [](QJsonObject body, const QString& key, const QJsonValue& value) {
            body.insert(key, value);
            return body;
        };
        // BOB is a placeholder: bob's account does not exist yet when the rows are built, and
        // reportBodies puts in his id.
        QTest::newRow("user") << with(user, "targetUserId", "BOB") << 201 << "";
        QTest::newRow("null ids count as none")
            << with(with(user, "targetUserId", "BOB"), "targetChatId", QJsonValue()) << 201 << "";
        QTest::newRow("a comment that is not text")
            << with(with(user, "targetUserId", "BOB"), "comment", 5) << 400 << "validation_error";
        QTest::newRow("exactly 1000 characters")
            << with(with(user, "targetUserId", "BOB"), "comment", QString(1000, 'x')) << 201 << "";
        // 1004 characters are sent, 2 + 1000 + 2, and accepted, so the length is measured after
        // the spaces are cut.
        QTest::newRow("1000 characters after trimming")
            << with(with(user, "targetUserId", "BOB"), "comment", "  " + QString(1000, 'x') + "  ")
            << 201 << "";
        QTest::newRow("no target type") << QJsonObject{{"reason", "spam"}, {"targetUserId", "BOB"}}
                                        << 400 << "validation_error";
        QTest::newRow("no reason") << QJsonObject{{"targetType", "user"}, {"targetUserId", "BOB"}}
                                   << 400 << "validation_error";
        // The target type decides which id is required; a chat id does not make up for the missing
        // user id.
        QTest::newRow("user report naming only a chat")
            << with(user, "targetChatId", "1") << 400 << "validation_error";
        // Lower case, so it does not match the BOB placeholder and reaches the server as it
        // stands.
        QTest::newRow("a malformed id")
            << with(user, "targetUserId", "bob") << 400 << "validation_error";
        QTest::newRow("an unknown chat")
            << QJsonObject{{"targetType", "chat"}, {"reason", "other"}, {"targetChatId", "4242"}}
            << 404 << "not_found";
    }
    void reportBodies() {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Must happen here and not in the rows, because init creates bob again for each row with
        // an id known only now.
        if (body.value("targetUserId") == QJsonValue("BOB")) body.insert("targetUserId", bob.id);
        const HttpResult result = call("POST", "/reports", body);
        QCOMPARE(result.status, status);
        // Accepted rows carry an empty code, so this also checks that a 201 answer brings no error
        // code.
        QCOMPARE(result.errorCode(), code);
    }

    // A blocked user's message to the one who blocked them is refused and not stored; the
    // blocker still writes to them.
    void aBlockRefusesTheBlockedSenderOnly() {
        QCOMPARE(call("POST", "/blocks", QJsonObject{{"userId", bob.id}}).status, 200);
        // Bob opens the dialog after alice has blocked him and still gets 200: the block acts on
        // sending, not on opening the chat.
        const HttpResult dialog =
            call("POST", "/chats", QJsonObject{{"type", "dialog"}, {"userId", alice.id}}, &bob);
        QCOMPARE(dialog.status, 200);
        const QString chatId = dialog.object().value("id").toString();
        // Each send uses its own short-lived socket, signed in as the sender, and returns the
        // server's reply. If the socket does not open, the returned type is "no socket", which
        // shows up in the comparison for bob.
        const auto send = [&](const TestAccount& sender, const QString& clientMsgId) {
            WsClient ws(server->origin());
            if (!ws.open()) return QJsonObject{{"type", "no socket"}};
            ws.authenticate(sender.accessToken);
            return ws.request("send_message",
                              QJsonObject{{"chatId", chatId},
                                          {"clientMsgId", clientMsgId},
                                          {"kind", "text"},
                                          {"content", QJsonObject{{"text", "hi"}}}});
        };
        const QJsonObject refused = send(bob, QStringLiteral("c1"));
        QCOMPARE(refused.value("type").toString(), QStringLiteral("error"));
        QCOMPARE(refused.value("payload").toObject().value("code").toString(),
                 QStringLiteral("blocked"));
        QCOMPARE(call("GET", "/chats/" + chatId + "/messages?after_seq=0&limit=100").array().size(),
                 0);

        const QJsonObject accepted = send(alice, QStringLiteral("c2"));
        QVERIFY2(accepted.value("type").toString() != QLatin1String("error"),
                 qPrintable(QJsonDocument(accepted).toJson()));
        // This count is the firm proof for alice, since a missing reply would also differ from
        // "error". One message, not two, shows hers was stored and bob's still was not.
        QCOMPARE(call("GET", "/chats/" + chatId + "/messages?after_seq=0&limit=100").array().size(),
                 1);
    }
};

// No GUI is needed; the core application supplies the event loop that the sockets run on.
QTEST_GUILESS_MAIN(TestServerModeration)
#include "test_server_moderation.moc"
