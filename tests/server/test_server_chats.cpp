// Chats and messages over REST and the WebSocket: membership, sending, history pages, changes
// and their events.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

namespace {
// Keeps the order of the page, so comparing the result checks the sorting as well as the contents.
QList<qint64> seqsOf(const QJsonArray& page) {
    QList<qint64> out;
    for (const QJsonValue& v : page) out << v.toObject().value("seq").toInteger();
    return out;
}
}  // namespace

// Each test function and data row starts from a new server holding three accounts and one empty
// dialog between alice and bob. The first message sent there therefore has seq 1, which many tests
// rely on. Carol stays outside the dialog. Sockets are opened by the tests themselves, since the
// moment of connecting decides which events a socket sees.
class TestServerChats : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;
    TestAccount alice, bob, carol;
    QString dialogId;

    // Returns null unless the socket opens and the server answers auth_ok. Each call makes a new
    // connection, so one account can hold several at once, as the echo test needs.
    std::unique_ptr<WsClient> socketOf(const TestAccount& who) {
        auto ws = std::make_unique<WsClient>(server->origin());
        if (!ws->open() || ws->authenticate(who.accessToken).value("type") != "auth_ok")
            return nullptr;
        return ws;
    }
    // The default id is evaluated anew at each call, so plain sends are distinct messages. Pass
    // the same clientMsgId twice to send a repeat. The reply is returned as it came, message_ack
    // or error, for the caller to check.
    QJsonObject send(WsClient& ws, const QString& chatId, const QString& text,
                     const QString& clientMsgId = newId()) {
        return ws.request("send_message", QJsonObject{{"chatId", chatId},
                                                      {"clientMsgId", clientMsgId},
                                                      {"kind", "text"},
                                                      {"content", QJsonObject{{"text", text}}}});
    }
    // The query goes into the URL as it is, so it must already be encoded. Only the body is
    // returned; tests that care about the status call http directly.
    QJsonArray page(const QString& chatId, const QString& query, const TestAccount& who) {
        return http->call("GET", "/chats/" + chatId + "/messages?" + query, {}, who.accessToken)
            .array();
    }

private slots:
    void init() {
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start());
        http = std::make_unique<HttpClient>(server->origin());
        // The order of creation matters: the bad input rows below use the literal id "1" for
        // alice, the first account.
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "Bob");
        carol = server->createAccount("carol@veltro.test", "carol", "carol-pass", "Carol");
        const auto dialog =
            http->call("POST", "/chats", QJsonObject{{"type", "dialog"}, {"userId", bob.id}},
                       alice.accessToken);
        // Stops before the id is read, so no test runs against a dialog that was not created.
        QCOMPARE(dialog.status, 200);
        dialogId = dialog.object().value("id").toString();
    }
    // The sockets are locals of the tests and are already gone when this runs, so just the HTTP
    // client has to go before the server.
    void cleanup() {
        http.reset();
        server.reset();
    }

    // Bob asks for a dialog with alice after init made one in the other direction. The pair must
    // lead to the same chat whoever asks, and so bob's list holds one chat, not two.
    void dialogIsFoundAgainAndListed() {
        const auto again =
            http->call("POST", "/chats", QJsonObject{{"type", "dialog"}, {"userId", alice.id}},
                       bob.accessToken);
        QCOMPARE(again.object().value("id").toString(), dialogId);
        const QJsonObject chat = again.object();
        QCOMPARE(chat.value("type").toString(), QStringLiteral("dialog"));
        QCOMPARE(chat.value("members").toArray().size(), 2);
        // Checks just that a number is sent, as its value depends on the clock.
        QVERIFY(chat.value("serverNow").isDouble());
        const auto list = http->call("GET", "/chats", {}, bob.accessToken).array();
        QCOMPARE(list.size(), 1);
        QCOMPARE(http->call("GET", "/chats", {}, carol.accessToken).array().size(), 0);
        // The saved chat has its owner as sole member, and asking again returns the same chat,
        // just as with dialogs.
        const auto saved = http->call("POST", "/chats/saved", {}, carol.accessToken).object();
        QCOMPARE(saved.value("members").toArray().size(), 1);
        QCOMPARE(http->call("POST", "/chats/saved", {}, carol.accessToken).object().value("id"),
                 saved.value("id"));
        // Contacts come from dialogs.
        const auto contacts = http->call("GET", "/contacts", {}, alice.accessToken).array();
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts[0].toObject().value("id").toString(), bob.id);
        // Removing the contact must hold although nothing here deletes the dialog it came from;
        // otherwise the next listing would bring bob back.
        QCOMPARE(http->call("DELETE", "/contacts/" + bob.id, {}, alice.accessToken).status, 200);
        QCOMPARE(http->call("GET", "/contacts", {}, alice.accessToken).array().size(), 0);
    }

    void createChatRejectsBadInput_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown type") << QJsonObject{{"type", "room"}} << 400 << "validation_error";
        // Alice sends the request and "1" is her own id.
        QTest::newRow("dialog with self")
            << QJsonObject{{"type", "dialog"}, {"userId", "1"}} << 400 << "validation_error";
        // The id is well formed but belongs to no account, hence not_found and not
        // validation_error.
        QTest::newRow("dialog with nobody")
            << QJsonObject{{"type", "dialog"}, {"userId", "999"}} << 404 << "not_found";
        // A title of one space counts as missing. The member list is valid, if empty, so the title
        // is the reason for the refusal.
        QTest::newRow("group without title")
            << QJsonObject{{"type", "group"}, {"title", " "}, {"memberIds", QJsonArray{}}} << 400
            << "validation_error";
        // The title is fine here; the fault is a string where an array of ids is expected.
        QTest::newRow("group members not a list")
            << QJsonObject{{"type", "group"}, {"title", "G"}, {"memberIds", "2"}} << 400
            << "validation_error";
        QTest::newRow("channel bad username")
            << QJsonObject{{"type", "channel"}, {"title", "C"}, {"username", "a!"}} << 400
            << "validation_error";
    }
    void createChatRejectsBadInput() {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const auto r = http->call("POST", "/chats", body, alice.accessToken);
        QCOMPARE(r.status, status);
        QCOMPARE(r.errorCode(), code);
    }

    // The paths are appended to the address of the dialog. The rows cover reading, changing and
    // deleting the chat as well as adding a member to it.
    void outsidersAreRefused_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("history") << QByteArray("GET") << "/messages?after_seq=0";
        QTest::newRow("search") << QByteArray("GET") << "/messages/search?q=hi";
        QTest::newRow("read counts") << QByteArray("GET") << "/read-counts?fromSeq=1&toSeq=2";
        QTest::newRow("state") << QByteArray("PATCH") << "/state";
        QTest::newRow("rename") << QByteArray("PATCH") << "";
        QTest::newRow("delete") << QByteArray("DELETE") << "";
        QTest::newRow("add member") << QByteArray("POST") << "/members";
    }
    // One body serves all rows: "title" is there for the rename and "userId" for adding a member,
    // so neither can be refused for a missing field. The answer is 404 and not 403, which does not
    // tell carol that the chat exists.
    void outsidersAreRefused() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const auto r = http->callRaw(method, http->api("/chats/" + dialogId + path),
                                     QByteArray(R"({"userId":"1","title":"x"})"),
                                     "application/json", carol.accessToken);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.errorCode(), QStringLiteral("not_found"));
    }

    // The rows leave out "chatId", because the dialog is made anew in init and its id is added in
    // the test.
    void outsidersCannotWriteOverTheSocket_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("extra");
        QTest::newRow("send") << "send_message"
                              << QJsonObject{{"clientMsgId", "c1"},
                                             {"kind", "text"},
                                             {"content", QJsonObject{{"text", "x"}}}};
        QTest::newRow("read") << "mark_read" << QJsonObject{{"seq", 1}};
        QTest::newRow("edit") << "edit_message"
                              << QJsonObject{{"seq", 1}, {"content", QJsonObject{{"text", "x"}}}};
        QTest::newRow("delete") << "delete_message" << QJsonObject{{"seq", 1}};
        QTest::newRow("react") << "set_reaction" << QJsonObject{{"seq", 1}, {"emoji", "👍"}};
        QTest::newRow("pin") << "pin" << QJsonObject{{"seq", 1}};
        QTest::newRow("unpin") << "unpin" << QJsonObject{};
    }
    void outsidersCannotWriteOverTheSocket() {
        QFETCH(QString, type);
        QFETCH(QJsonObject, extra);
        auto a = socketOf(alice);
        // With this message in place seq 1 exists, so a not_found below comes from carol being no
        // member and not from a missing message.
        QVERIFY(send(*a, dialogId, "first").value("type") == "message_ack");
        auto c = socketOf(carol);
        extra.insert("chatId", dialogId);
        const auto reply = c->request(type, extra);
        QCOMPARE(reply.value("type").toString(), QStringLiteral("error"));
        QCOMPARE(reply.value("payload").toObject().value("code").toString(),
                 QStringLiteral("not_found"));
        QVERIFY(c->noEvent("message", 50));
        // Still one message, alice's own, so a refused send has stored nothing.
        QCOMPARE(page(dialogId, "after_seq=0", alice).size(), 1);
    }

    void sendEchoesToEverySocketAndIsIdempotent() {
        auto aliceOne = socketOf(alice);
        auto aliceTwo = socketOf(alice);
        auto bobWs = socketOf(bob);
        auto carolWs = socketOf(carol);
        // The fixed id "cm-1" is used again further down for the repeat.
        const QJsonObject ack = send(*aliceOne, dialogId, "hello", "cm-1");
        QCOMPARE(ack.value("type").toString(), QStringLiteral("message_ack"));
        const QJsonObject p = ack.value("payload").toObject();
        QCOMPARE(p.value("clientMsgId").toString(), QStringLiteral("cm-1"));
        // The first message of the new dialog has seq 1, counted per chat and sent as a number,
        // while messageId is a string.
        QCOMPARE(p.value("seq").toInteger(), 1);
        QCOMPARE(p.value("chatId").toString(), dialogId);
        QVERIFY(p.value("messageId").isString());
        QVERIFY(
            QDateTime::fromString(p.value("createdAt").toString(), Qt::ISODateWithMs).isValid());
        // The parser above also accepts times without a zone, so the trailing Z is checked
        // separately to make sure the time is UTC.
        QVERIFY(p.value("createdAt").toString().endsWith(u'Z'));

        // The sending socket gets the event too, in addition to its acknowledgement. Taking the
        // event from each socket also empties it, so the noEvent check on bob's socket after the
        // repeat can only see something new.
        for (WsClient* ws : {aliceOne.get(), aliceTwo.get(), bobWs.get()}) {
            const QJsonObject event = ws->takeEvent("message");
            const QJsonObject message =
                event.value("payload").toObject().value("message").toObject();
            QCOMPARE(message.value("clientMsgId").toString(), QStringLiteral("cm-1"));
            QCOMPARE(message.value("senderId").toString(), alice.id);
            QCOMPARE(message.value("content").toObject().value("text").toString(),
                     QStringLiteral("hello"));
        }
        QVERIFY(carolWs->noEvent("message", 50));

        // The repeat answers the first acknowledgement and stores nothing.
        const QJsonObject repeat = send(*aliceTwo, dialogId, "hello again", "cm-1");
        // The repeat comes from alice's other socket and with other text, yet the whole payload
        // has to match the first one, including seq, messageId and createdAt. The client id alone
        // decides that it is a repeat.
        QCOMPARE(repeat.value("payload").toObject(), p);
        QVERIFY(bobWs->noEvent("message", 50));
        // Getting 2 and not 3 shows that the repeat used up no number.
        QCOMPARE(send(*aliceOne, dialogId, "second")
                     .value("payload")
                     .toObject()
                     .value("seq")
                     .toInteger(),
                 2);
        QCOMPARE(seqsOf(page(dialogId, "after_seq=0", bob)), (QList<qint64>{1, 2}));
        const auto chat = http->call("GET", "/chats", {}, bob.accessToken).array()[0].toObject();
        QCOMPARE(chat.value("lastSeq").toInteger(), 2);
        // Bob has marked nothing as read, so both of alice's messages count as unread for him.
        // Receiving them over the socket is not reading them.
        QCOMPARE(chat.value("unreadCount").toInteger(), 2);
        QCOMPARE(chat.value("lastMessage").toObject().value("seq").toInteger(), 2);
    }

    // Each row breaks one rule for its kind, and the test sends it as alice, a member, so that
    // membership cannot be the reason for the refusal.
    void sendRejectsBadContent_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("content");
        // Two spaces, so text of nothing but blanks is refused as well.
        QTest::newRow("empty text") << "text" << QJsonObject{{"text", "  "}};
        QTest::newRow("text not a string") << "text" << QJsonObject{{"text", 5}};
        // Clients may not send the kind that the server uses for its own notices.
        QTest::newRow("system kind") << "system" << QJsonObject{{"event", "group_created"}};
        QTest::newRow("unknown attachment") << "photo" << QJsonObject{{"attachmentId", "77"}};
        // The dialog is empty when this is sent, so seq 5 does not exist yet.
        QTest::newRow("reply beyond history")
            << "text" << QJsonObject{{"text", "x"}, {"replyToSeq", 5}};
        // Latitude ends at 90 degrees, so 91 is just outside; the longitude is valid.
        QTest::newRow("latitude out of range")
            << "location" << QJsonObject{{"lat", 91.0}, {"lon", 0.0}};
        // A live location needs to say how long it lasts; compare livePeriodMs in liveLocation.
        QTest::newRow("live without period")
            << "location" << QJsonObject{{"lat", 1.0}, {"lon", 2.0}, {"live", true}};
        QTest::newRow("poll with one option") << "poll"
                                              << QJsonObject{{"question", "Q"},
                                                             {"options", QJsonArray{"a"}},
                                                             {"multi", false},
                                                             {"anonymous", false}};
    }
    // The rows fail for different reasons, so the test asks for some error code without naming it.
    // The empty history then shows that the content was refused before anything was stored.
    void sendRejectsBadContent() {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, content);
        auto ws = socketOf(alice);
        const auto reply = ws->request("send_message", QJsonObject{{"chatId", dialogId},
                                                                   {"clientMsgId", newId()},
                                                                   {"kind", kind},
                                                                   {"content", content}});
        QCOMPARE(reply.value("type").toString(), QStringLiteral("error"));
        QVERIFY(!reply.value("payload").toObject().value("code").toString().isEmpty());
        QCOMPARE(page(dialogId, "after_seq=0", alice).size(), 0);
    }

    void historyPages() {
        auto ws = socketOf(alice);
        // Gives the messages seq 1 to 5, each with its own number as text.
        for (int i = 1; i <= 5; ++i) send(*ws, dialogId, QString::number(i));
        // after_seq excludes the given seq and counts upward from it, so after 2 with a limit of 2
        // come 3 and 4.
        QCOMPARE(seqsOf(page(dialogId, "after_seq=2&limit=2", bob)), (QList<qint64>{3, 4}));
        QCOMPARE(seqsOf(page(dialogId, "after_seq=5&limit=100", bob)), QList<qint64>{});
        // before_seq also excludes its seq, but the limit keeps the messages nearest to it: below
        // 4 that is 2 and 3, not 1 and 2. The page is still in ascending order.
        QCOMPARE(seqsOf(page(dialogId, "before_seq=4&limit=2", bob)), (QList<qint64>{2, 3}));
        QCOMPARE(seqsOf(page(dialogId, "before_seq=6&limit=100", bob)),
                 (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(seqsOf(page(dialogId, "before_seq=1&limit=10", bob)), QList<qint64>{});

        const auto all = page(dialogId, "after_seq=0", bob);
        // The fifth message is the latest, so its updatedAt is a cursor with nothing after it. The
        // next line shows that updated_after excludes the cursor's own value; otherwise message 5
        // would come back.
        const qint64 cursor = all[4].toObject().value("updatedAt").toInteger();
        QCOMPARE(page(dialogId, "updated_after=" + QString::number(cursor), bob).size(), 0);
        // Changes move messages past the cursor, ascending by updatedAt.
        ws->request("edit_message", QJsonObject{{"chatId", dialogId},
                                                {"seq", 2},
                                                {"content", QJsonObject{{"text", "two"}}}});
        // Message 1 is changed after message 2 on purpose: sorting by time then gives 2, 1, which
        // sorting by seq would not.
        ws->request("delete_message", QJsonObject{{"chatId", dialogId}, {"seq", 1}});
        const auto changed =
            page(dialogId, "updated_after=" + QString::number(cursor) + "&limit=100", bob);
        QCOMPARE(seqsOf(changed), (QList<qint64>{2, 1}));
        // The times must differ strictly. As updated_after excludes its cursor, a reader who takes
        // one change per page and continues from the time of message 2 would miss message 1 if
        // both had the same time.
        QVERIFY(changed[0].toObject().value("updatedAt").toInteger() <
                changed[1].toObject().value("updatedAt").toInteger());
        QCOMPARE(changed[0].toObject().value("content").toObject().value("text").toString(),
                 QStringLiteral("two"));
        QVERIFY(changed[0].toObject().contains("editedAt"));
        QVERIFY(changed[1].toObject().contains("deletedAt"));
        // A deleted message stays in the list of changes with its content emptied, which is how a
        // client that was offline learns of the deletion.
        QCOMPARE(changed[1].toObject().value("content").toObject(), QJsonObject{});
        // The limit is applied after sorting, so the oldest change comes first and paging can go
        // on from it.
        QCOMPARE(
            seqsOf(page(dialogId, "updated_after=" + QString::number(cursor) + "&limit=1", bob)),
            QList<qint64>{2});
    }

    // Bad values are refused, not replaced by a default or a nearby valid value. The first row
    // asks for two directions of paging at once.
    void historyRejectsBadQueries_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("two modes") << "after_seq=1&before_seq=3";
        QTest::newRow("limit zero") << "after_seq=0&limit=0";
        QTest::newRow("limit not a number") << "after_seq=0&limit=ten";
        QTest::newRow("seq not a number") << "after_seq=x";
    }
    void historyRejectsBadQueries() {
        QFETCH(QString, query);
        // Called directly and not through page(), which would drop the status. Bob is a member, so
        // access is not the cause of the error.
        const auto r =
            http->call("GET", "/chats/" + dialogId + "/messages?" + query, {}, bob.accessToken);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.errorCode(), QStringLiteral("validation_error"));
    }

    // Takes one message of alice's through edit, reactions, pin, reading and deletion, checking
    // what reaches the other side. The steps build on each other: they all use seq 1, and the
    // deletion has to come last.
    void changesArePublished() {
        auto a = socketOf(alice);
        auto b = socketOf(bob);
        send(*a, dialogId, "hello");
        // Bob is a member, so he gets "forbidden" for editing someone else's message, where an
        // outsider would get "not_found".
        QCOMPARE(b->request("edit_message", QJsonObject{{"chatId", dialogId},
                                                        {"seq", 1},
                                                        {"content", QJsonObject{{"text", "x"}}}})
                     .value("payload")
                     .toObject()
                     .value("code")
                     .toString(),
                 QStringLiteral("forbidden"));
        QCOMPARE(
            a->request("edit_message", QJsonObject{{"chatId", dialogId},
                                                   {"seq", 1},
                                                   {"content", QJsonObject{{"text", "edited"}}}})
                .value("type")
                .toString(),
            QStringLiteral("ack"));
        const auto edited = b->takeEvent("message_edited").value("payload").toObject();
        QCOMPARE(edited.value("seq").toInteger(), 1);
        QCOMPARE(edited.value("content").toObject().value("text").toString(),
                 QStringLiteral("edited"));
        QVERIFY(edited.value("editedAt").isString());

        // Each request waits for its reply, so the three reactions are handled in this order even
        // though they come from two sockets. The counts go from one 👍 to two, and then to one 👍
        // and one 🔥.
        b->request("set_reaction", QJsonObject{{"chatId", dialogId}, {"seq", 1}, {"emoji", "👍"}});
        a->request("set_reaction", QJsonObject{{"chatId", dialogId}, {"seq", 1}, {"emoji", "👍"}});
        b->request(
            "set_reaction",
            QJsonObject{{"chatId", dialogId}, {"seq", 1}, {"emoji", "🔥"}});  // replaces bob's
        // The updates after the first two reactions are taken and dropped to reach the third,
        // which holds the final counts.
        a->takeEvent("reaction_update");
        a->takeEvent("reaction_update");
        const auto reactions = a->takeEvent("reaction_update")
                                   .value("payload")
                                   .toObject()
                                   .value("reactions")
                                   .toArray();
        // The event has no "mine", since the same counts go to readers with different reactions.
        // The stored message read by alice below does have it: true for her 👍 and false for bob's
        // 🔥.
        QCOMPARE(reactions, (QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 1}},
                                        QJsonObject{{"emoji", "🔥"}, {"count", 1}}}));
        const auto stored =
            page(dialogId, "after_seq=0", alice)[0].toObject().value("reactions").toArray();
        QCOMPARE(stored[0].toObject().value("mine").toBool(), true);
        QCOMPARE(stored[1].toObject().value("mine").toBool(), false);
        b->request("remove_reaction",
                   QJsonObject{{"chatId", dialogId}, {"seq", 1}, {"emoji", "🔥"}});
        // Once bob's 🔥 is gone its entry disappears from the list and does not stay with a count
        // of 0. Alice's 👍 remains.
        QCOMPARE(a->takeEvent("reaction_update")
                     .value("payload")
                     .toObject()
                     .value("reactions")
                     .toArray()
                     .size(),
                 1);

        // In a dialog either member may pin, so bob can pin a message that alice wrote.
        b->request("pin", QJsonObject{{"chatId", dialogId}, {"seq", 1}});
        QCOMPARE(
            a->takeEvent("pin_update").value("payload").toObject().value("pinnedSeq").toInteger(),
            1);
        b->request("unpin", QJsonObject{{"chatId", dialogId}});
        // Unpinning uses the same event, and the missing key is what says that nothing is pinned.
        QVERIFY(!a->takeEvent("pin_update").value("payload").toObject().contains("pinnedSeq"));

        b->request("mark_read", QJsonObject{{"chatId", dialogId}, {"seq", 99}});
        const auto read = a->takeEvent("read").value("payload").toObject();
        QCOMPARE(read.value("userId").toString(), bob.id);
        // Bob asked for 99, but the last message is 1, so 1 is stored and published.
        QCOMPARE(read.value("seq").toInteger(), 1);  // never beyond the last message
        b->request("mark_read", QJsonObject{{"chatId", dialogId}, {"seq", 0}});  // never lowered
        // A request that would lower the mark changes nothing, and so alice is not told of it
        // either.
        QVERIFY(a->noEvent("read", 50));
        const auto chat = http->call("GET", "/chats", {}, alice.accessToken).array()[0].toObject();
        // The same mark must be found in alice's chat list, so a client that missed the event can
        // still show it.
        QCOMPARE(chat.value("peerLastReadSeq").toInteger(), 1);

        // Sent as a bare frame without waiting for a reply. Alice gets it with bob's username
        // filled in, although the frame names no user, and bob gets no echo.
        b->sendFrame(
            QJsonObject{{"type", "typing"}, {"payload", QJsonObject{{"chatId", dialogId}}}});
        const auto typing = a->takeEvent("typing").value("payload").toObject();
        QCOMPARE(typing.value("username").toString(), QStringLiteral("bob"));
        QVERIFY(b->noEvent("typing", 50));

        QCOMPARE(b->request("delete_message", QJsonObject{{"chatId", dialogId}, {"seq", 1}})
                     .value("payload")
                     .toObject()
                     .value("code")
                     .toString(),
                 QStringLiteral("forbidden"));
        a->request("delete_message", QJsonObject{{"chatId", dialogId}, {"seq", 1}});
        QCOMPARE(
            b->takeEvent("message_deleted").value("payload").toObject().value("seq").toInteger(),
            1);
    }

    // Follows one group from creation through a poll, read counts and changes of membership. Alice
    // is its administrator; bob and carol are plain members.
    void groupReadCountsAndPolls() {
        const auto group = http->call("POST", "/chats",
                                      QJsonObject{{"type", "group"},
                                                  {"title", "Team"},
                                                  {"memberIds", QJsonArray{bob.id, carol.id}}},
                                      alice.accessToken)
                               .object();
        const QString groupId = group.value("id").toString();
        QCOMPARE(group.value("myRole").toString(), QStringLiteral("admin"));
        // The group's own notice takes seq 1, so the poll sent below becomes seq 2. The later
        // queries with after_seq=1 and seq 2 depend on that.
        QCOMPARE(group.value("lastSeq").toInteger(), 1);  // "group_created"
        // The sockets are opened once the group exists, so the first message event bob takes is
        // the poll and not the notice of the group's creation.
        auto a = socketOf(alice);
        auto b = socketOf(bob);
        auto c = socketOf(carol);
        const auto ack =
            a->request("send_message",
                       QJsonObject{{"chatId", groupId},
                                   {"clientMsgId", "poll-1"},
                                   {"kind", "poll"},
                                   {"content", QJsonObject{{"question", "Lunch?"},
                                                           {"options", QJsonArray{"Yes", "No"}},
                                                           {"multi", false},
                                                           {"anonymous", false}}}});
        QCOMPARE(ack.value("type").toString(), QStringLiteral("message_ack"));
        // The sender gives the options as plain strings, and the server assigns an id to the poll
        // and to each option. Voting needs those ids, so they are read from the message as bob
        // receives it.
        const auto poll = b->takeEvent("message")
                              .value("payload")
                              .toObject()
                              .value("message")
                              .toObject()
                              .value("content")
                              .toObject();
        const QString pollId = poll.value("pollId").toString();
        const QJsonArray options = poll.value("options").toArray();
        QCOMPARE(options.size(), 2);
        const QString yes = options[0].toObject().value("id").toString();
        const QString no = options[1].toObject().value("id").toString();

        // The poll was made with "multi" false, so two options at once are refused.
        QCOMPARE(
            b->request("vote", QJsonObject{{"pollId", pollId}, {"optionIds", QJsonArray{yes, no}}})
                .value("type")
                .toString(),
            QStringLiteral("error"));  // one option only
        b->request("vote", QJsonObject{{"pollId", pollId}, {"optionIds", QJsonArray{yes}}});
        const auto update = a->takeEvent("poll_update").value("payload").toObject();
        // One voter, which also shows that bob's refused vote was not counted.
        QCOMPARE(update.value("totalVoters").toInteger(), 1);
        QCOMPARE(update.value("options").toArray()[0].toObject().value("count").toInteger(), 1);
        // after_seq=1 skips the group's notice, so the first entry is the poll. Unlike the event,
        // this content is made for the reader and holds bob's own choice.
        const auto seenByBob =
            page(groupId, "after_seq=1", bob)[0].toObject().value("content").toObject();
        QCOMPARE(seenByBob.value("myOptionIds").toArray(), QJsonArray{yes});

        // Bob neither sent the poll nor administers the group. Alice does both, so the test does
        // not tell which of the two lets her close it.
        QCOMPARE(http->call("POST", "/polls/" + pollId + "/close", {}, bob.accessToken).status,
                 403);
        QCOMPARE(http->call("POST", "/polls/" + pollId + "/close", {}, alice.accessToken).status,
                 200);
        // The update caused by bob's vote was already taken above, so this one comes from closing
        // the poll.
        QVERIFY(
            a->takeEvent("poll_update").value("payload").toObject().value("closedAt").isString());
        // The option is valid and carol has not voted yet, so the closed poll is the one thing
        // left to refuse, and it has its own error code.
        QCOMPARE(c->request("vote", QJsonObject{{"pollId", pollId}, {"optionIds", QJsonArray{no}}})
                     .value("payload")
                     .toObject()
                     .value("code")
                     .toString(),
                 QStringLiteral("poll_closed"));

        b->request("mark_read", QJsonObject{{"chatId", groupId}, {"seq", 2}});
        const auto counts =
            http->call("GET", "/chats/" + groupId + "/read-counts?fromSeq=1&toSeq=2", {},
                       alice.accessToken)
                .object();
        // The counts are keyed by seq written as a string. Only bob has marked seq 2 as read:
        // carol has not, and alice is not counted for her own poll.
        QCOMPARE(counts.value("2").toInteger(), 1);
        // A range that ends before it starts is an error, not an empty result.
        QCOMPARE(http->call("GET", "/chats/" + groupId + "/read-counts?fromSeq=5&toSeq=1", {},
                            alice.accessToken)
                     .status,
                 400);

        // Members: only administrators add and remove; anyone may leave.
        QCOMPARE(
            http->call("DELETE", "/chats/" + groupId + "/members/" + carol.id, {}, bob.accessToken)
                .status,
            403);
        // Leaving uses the same DELETE as removing someone; it is allowed here because bob names
        // himself.
        QCOMPARE(
            http->call("DELETE", "/chats/" + groupId + "/members/" + bob.id, {}, bob.accessToken)
                .status,
            200);
        // Having left, bob is treated like any outsider and gets 404, even for messages he could
        // read before.
        QCOMPARE(
            http->call("GET", "/chats/" + groupId + "/messages?after_seq=0", {}, bob.accessToken)
                .status,
            404);
        // Bob is added back so that the refused rename below is about his role: as an outsider he
        // would get 404 and not 403.
        QCOMPARE(http->call("POST", "/chats/" + groupId + "/members",
                            QJsonObject{{"userId", bob.id}}, alice.accessToken)
                     .status,
                 200);
        QCOMPARE(http->call("PATCH", "/chats/" + groupId, QJsonObject{{"title", "Renamed"}},
                            bob.accessToken)
                     .status,
                 403);
        QCOMPARE(http->call("PATCH", "/chats/" + groupId, QJsonObject{{"title", "Renamed"}},
                            alice.accessToken)
                     .object()
                     .value("title")
                     .toString(),
                 QStringLiteral("Renamed"));
    }

    void channels() {
        const auto made = http->call(
            "POST", "/chats",
            QJsonObject{{"type", "channel"}, {"title", "News"}, {"username", " Veltro_News "}},
            alice.accessToken);
        // The spaces are trimmed and the letters lowered, so " Veltro_News " is stored as
        // "veltro_news". That is why bob's request below conflicts, although it is not spelled as
        // alice spelled hers.
        QCOMPARE(made.object().value("username").toString(), QStringLiteral("veltro_news"));
        const QString channelId = made.object().value("id").toString();
        const auto taken = http->call(
            "POST", "/chats",
            QJsonObject{{"type", "channel"}, {"title", "Other"}, {"username", "veltro_news"}},
            bob.accessToken);
        QCOMPARE(taken.status, 409);
        QCOMPARE(taken.errorCode(), QStringLiteral("conflict"));

        const auto hits = http->call("GET", "/channels/search?q=news", {}, bob.accessToken).array();
        QCOMPARE(hits.size(), 1);
        // The one subscriber is alice, who made the channel; bob has not joined yet.
        QCOMPARE(hits[0].toObject().value("subscriberCount").toInteger(), 1);
        QCOMPARE(http->call("GET", "/channels/nothing_here", {}, bob.accessToken).status, 404);
        const auto found = http->call("GET", "/channels/veltro_news", {}, bob.accessToken).object();
        // Anyone can look a channel up by name, but without a subscription there is no role to
        // report.
        QVERIFY(!found.contains("myRole"));

        const auto subscribed =
            http->call("POST", "/chats/" + channelId + "/subscribe", {}, bob.accessToken).object();
        // Subscribing returns the chat itself, now with bob's role, so a client needs no second
        // request.
        QCOMPARE(subscribed.value("myRole").toString(), QStringLiteral("member"));
        QVERIFY(subscribed.contains("serverNow"));
        auto b = socketOf(bob);
        auto a = socketOf(alice);
        // A subscriber may read but not post. Bob belongs to the channel by now, so the answer is
        // "forbidden" and not "not_found".
        QCOMPARE(send(*b, channelId, "spam").value("payload").toObject().value("code").toString(),
                 QStringLiteral("forbidden"));
        QCOMPARE(send(*a, channelId, "news").value("type").toString(),
                 QStringLiteral("message_ack"));
        // Bob's own attempt was refused, so the message that arrives is the one from alice.
        QVERIFY(!b->takeEvent("message").isEmpty());
        QCOMPARE(
            http->call("DELETE", "/chats/" + channelId + "/subscribe", {}, bob.accessToken).status,
            200);
        // After unsubscribing the history is closed to bob again, although the channel could still
        // be found by name.
        QCOMPARE(http->call("GET", "/chats/" + channelId + "/messages", {}, bob.accessToken).status,
                 404);
        QCOMPARE(http->call("DELETE", "/chats/" + channelId, {}, alice.accessToken).status, 200);
        // The event also reaches the socket of the user who deleted the channel, so her other
        // devices can drop it too.
        QVERIFY(!a->takeEvent("chat_deleted").isEmpty());
    }

    void liveLocation() {
        auto a = socketOf(alice);
        auto b = socketOf(bob);
        // The location is the first message of the dialog, so the updates below address it as seq
        // 1.
        a->request("send_message", QJsonObject{{"chatId", dialogId},
                                               {"clientMsgId", "loc"},
                                               {"kind", "location"},
                                               {"content", QJsonObject{{"lat", 55.7},
                                                                       {"lon", 37.6},
                                                                       {"live", true},
                                                                       {"livePeriodMs", 900000}}}});
        // Only the sender may move a live location; bob can see it but gets "forbidden".
        QCOMPARE(
            b->request("update_location",
                       QJsonObject{{"chatId", dialogId}, {"seq", 1}, {"lat", 1.0}, {"lon", 2.0}})
                .value("payload")
                .toObject()
                .value("code")
                .toString(),
            QStringLiteral("forbidden"));
        a->request("update_location",
                   QJsonObject{{"chatId", dialogId}, {"seq", 1}, {"lat", 55.8}, {"lon", 37.7}});
        // Moving the point changes the message in place and is published as message_updated, not
        // as a new message.
        auto content =
            b->takeEvent("message_updated").value("payload").toObject().value("content").toObject();
        QCOMPARE(content.value("lat").toDouble(), 55.8);
        QCOMPARE(content.value("live").toBool(), true);
        // The sender gave a length of time, livePeriodMs, while readers are given the moment at
        // which the sharing ends.
        QVERIFY(content.value("expiresAt").isString());
        // "stop" comes with a last position and ends the sharing before its period is over.
        a->request(
            "update_location",
            QJsonObject{
                {"chatId", dialogId}, {"seq", 1}, {"lat", 55.9}, {"lon", 37.8}, {"stop", true}});
        content =
            b->takeEvent("message_updated").value("payload").toObject().value("content").toObject();
        QCOMPARE(content.value("live").toBool(), false);
        // A stopped location cannot be started again by another update, not even by its sender.
        QCOMPARE(
            a->request("update_location",
                       QJsonObject{{"chatId", dialogId}, {"seq", 1}, {"lat", 1.0}, {"lon", 1.0}})
                .value("type")
                .toString(),
            QStringLiteral("error"));
    }

    void presence() {
        // Bob connects first, so that he is there to be told when alice comes online.
        auto b = socketOf(bob);
        auto a = socketOf(alice);
        const auto online = b->takeEvent("presence").value("payload").toObject();
        QCOMPARE(online.value("userId").toString(), alice.id);
        QCOMPARE(online.value("online").toBool(), true);
        const auto reply =
            b->request("get_presence", QJsonObject{{"userIds", QJsonArray{alice.id, carol.id}}});
        const auto presences = reply.value("payload").toObject().value("presences").toArray();
        QCOMPARE(presences.size(), 2);
        // The answers come in the order in which the ids were asked for. Carol, who has no socket,
        // is still listed, as offline.
        QCOMPARE(presences[0].toObject().value("online").toBool(), true);
        QCOMPARE(presences[1].toObject().value("online").toBool(), false);
        // Closes the only socket alice has, which takes her offline. With a second one open she
        // would not be expected to go offline here.
        a.reset();
        const auto offline = b->takeEvent("presence").value("payload").toObject();
        QCOMPARE(offline.value("online").toBool(), false);
        QVERIFY(offline.value("lastSeenAt").isString());
    }

    void folders() {
        auto a = socketOf(alice);
        const auto folder =
            http->call("POST", "/folders", QJsonObject{{"name", "Work"}, {"emoji", "💼"}},
                       alice.accessToken)
                .object();
        QCOMPARE(folder.value("name").toString(), QStringLiteral("Work"));
        // The request names no position; the server assigns one.
        QVERIFY(folder.value("position").isDouble());
        // The event goes to the owner of the folder, so that other sockets of the same account can
        // reload the list.
        QVERIFY(!a->takeEvent("folders_changed").isEmpty());
        const QString id = folder.value("id").toString();
        // The same chat is given twice on purpose. The request is accepted, and the listing below
        // must hold the chat once.
        QCOMPARE(
            http->call("PUT", "/folders/" + id + "/chats",
                       QJsonObject{{"chatIds", QJsonArray{dialogId, dialogId}}}, alice.accessToken)
                .status,
            200);
        QCOMPARE(http->call("PATCH", "/folders/" + id, QJsonObject{{"name", "Job"}, {"emoji", ""}},
                            alice.accessToken)
                     .status,
                 200);
        const auto list = http->call("GET", "/folders", {}, alice.accessToken).array();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject().value("chatIds").toArray(), QJsonArray{dialogId});
        QVERIFY(!list[0].toObject().contains("emoji"));
        // Someone else's folder and a chat one is not in do not exist.
        QCOMPARE(http->call("DELETE", "/folders/" + id, {}, bob.accessToken).status, 404);
        QCOMPARE(http->call("PUT", "/folders/" + id + "/chats",
                            QJsonObject{{"chatIds", QJsonArray{"999"}}}, alice.accessToken)
                     .status,
                 404);
        QCOMPARE(
            http->call("POST", "/folders", QJsonObject{{"name", ""}}, alice.accessToken).status,
            400);
        QCOMPARE(http->call("DELETE", "/folders/" + id, {}, alice.accessToken).status, 200);
        // The folder is still there for the last DELETE because the refused requests before it, by
        // bob and with an unknown chat, did not remove it.
        QCOMPARE(http->call("GET", "/folders", {}, alice.accessToken).array().size(), 0);
    }

    void messageSearch() {
        auto a = socketOf(alice);
        send(*a, dialogId, "Meet at 10%");
        send(*a, dialogId, "something else");
        // The search ignores case: "meet" finds "Meet at 10%".
        QCOMPARE(
            http->call("GET", "/chats/" + dialogId + "/messages/search?q=meet", {}, bob.accessToken)
                .array()
                .size(),
            1);
        // %25 is the encoded form of a percent sign. It has to be matched as a plain character:
        // taken as an SQL wildcard it would match both messages and give 2.
        QCOMPARE(
            http->call("GET", "/chats/" + dialogId + "/messages/search?q=%25", {}, bob.accessToken)
                .array()
                .size(),
            1);
    }

    void callSignalling() {
        auto a = socketOf(alice);
        auto b = socketOf(bob);
        QCOMPARE(
            a->request("call_invite",
                       QJsonObject{{"callId", "call-1"}, {"chatId", dialogId}, {"video", true}})
                .value("type")
                .toString(),
            QStringLiteral("ack"));
        const auto incoming = b->takeEvent("call_incoming").value("payload").toObject();
        QCOMPARE(incoming.value("fromUserId").toString(), alice.id);
        QCOMPARE(incoming.value("video").toBool(), true);
        // The caller gets an ack but no call_incoming, so her own client does not ring.
        QVERIFY(a->noEvent("call_incoming", 50));
        b->request("call_hangup", QJsonObject{{"callId", "call-1"}, {"chatId", dialogId}});
        // The callee's call_hangup arrives at the caller as call_ended, with the id that tells her
        // which call is over.
        QCOMPARE(a->takeEvent("call_ended").value("payload").toObject().value("callId").toString(),
                 QStringLiteral("call-1"));
    }
};

// Runs the tests on an event loop without a GUI.
QTEST_GUILESS_MAIN(TestServerChats)
#include "test_server_chats.moc"
