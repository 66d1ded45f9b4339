// What the server stores of the content a sender writes: per kind the fields it defines, with
// their size limits; link previews and mention lists are the server's own, and a forward origin
// is the real one or none.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

class TestServerMessageContent : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;
    // Alice sends the messages under test and owns the uploads, Bob reads the results, and Carol
    // writes only where Alice cannot read.
    TestAccount alice, bob, carol;
    // The values the table's "$name" texts stand for.
    QHash<QString, QString> names;

    // The first account makes the request, so the dialog is opened in its name; the second is only
    // named by id.
    QString chatWith(const TestAccount& who, const TestAccount& peer) {
        return http
            ->call("POST", "/chats", QJsonObject{{"type", "dialog"}, {"userId", peer.id}},
                   who.accessToken)
            .object()
            .value("id")
            .toString();
    }
    // Uploads as Alice and returns the attachment id. The extra fields carry what belongs to one
    // kind, such as width or durationMs; the parameter is a copy, so the inserts do not reach the
    // caller, and they override kind, mime and size if given.
    QString uploaded(const QString& kind, const QString& mime, int bytes, QJsonObject extra = {}) {
        extra.insert("kind", kind);
        extra.insert("mime", mime);
        extra.insert("size", bytes);
        const QJsonObject t =
            http->call("POST", "/media/uploads", extra, alice.accessToken).object();
        // The content has exactly the announced number of bytes. No content type is passed: the
        // type seen later in messages is the one from the ticket.
        http->callRaw("PUT", QUrl(t.value("uploadUrl").toString()), QByteArray(bytes, 'x'), "");
        const QString id = t.value("attachmentId").toString();
        http->call("POST", "/media/uploads/" + id + "/complete", {}, alice.accessToken);
        return id;
    }
    // Sends one message over a connection of its own and returns the server's reply. If connecting
    // or authenticating fails, the result is an empty object, whose missing "type" makes the
    // caller's comparison fail.
    QJsonObject send(const TestAccount& who, const QString& chatId, const QString& kind,
                     const QJsonObject& content) {
        WsClient ws(server->origin());
        if (!ws.open() || ws.authenticate(who.accessToken).value("type") != "auth_ok") return {};
        return ws.request("send_message", QJsonObject{{"chatId", chatId},
                                                      {"clientMsgId", newId()},
                                                      {"kind", kind},
                                                      {"content", content}});
    }
    // Numbering starts at 1, so after_seq=0 returns the chat from its beginning. Callers rely on
    // the order, with the newest message last.
    QJsonArray history(const TestAccount& who, const QString& chatId) {
        return http->call("GET", "/chats/" + chatId + "/messages?after_seq=0", {}, who.accessToken)
            .array();
    }
    // Replaces placeholders by real ids. It is needed because Qt Test builds the data table before
    // init runs, when no account or upload exists yet. "$photo" becomes the value stored under
    // "photo", and objects are searched at each depth. Arrays, numbers and other texts come back
    // unchanged, and an unknown name gives an empty string.
    QJsonValue named(const QJsonValue& value) {
        if (value.isString() && value.toString().startsWith('$'))
            return names.value(value.toString().mid(1));
        if (value.isObject()) {
            QJsonObject out;
            const QJsonObject in = value.toObject();
            for (auto it = in.begin(); it != in.end(); ++it) out.insert(it.key(), named(*it));
            return out;
        }
        return value;
    }

private slots:
    // Alice and Bob share a dialog in which Bob wrote "hi" (seq 1) and forwarded (seq 2) the
    // first of two messages Carol wrote him in a dialog Alice cannot read.
    void init() {
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start());
        http = std::make_unique<HttpClient>(server->origin());
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "Bob");
        // Carol has no display name. Where the server fills in a sender's name for her, the rows
        // expect her login "carol".
        carol = server->createAccount("carol@veltro.test", "carol", "carol-pass", "");
        // The assignment discards all ids of the previous row before the new ones are added.
        names = {{"alice", alice.id}, {"bob", bob.id}, {"carol", carol.id}};
        names["dialog"] = chatWith(alice, bob);
        names["hidden"] = chatWith(bob, carol);
        // The order of these two messages is fixed by the table: "between us" is seq 1 in the
        // hidden dialog, and "only for Bob" is seq 2. Only the first is forwarded to where Alice
        // can read it.
        QCOMPARE(send(carol, names["hidden"], "text", {{"text", "between us"}}).value("type"),
                 "message_ack");
        QCOMPARE(send(carol, names["hidden"], "text", {{"text", "only for Bob"}}).value("type"),
                 "message_ack");
        QCOMPARE(send(bob, names["dialog"], "text", {{"text", "hi"}}).value("type"), "message_ack");
        // Bob can read the hidden dialog and the origin is true in each field, so his forward
        // keeps it. Later rows depend on that.
        const QJsonObject carolsOrigin{{"chatId", names["hidden"]},
                                       {"senderId", carol.id},
                                       {"senderName", "carol"},
                                       {"origSeq", 1}};
        QCOMPARE(send(bob, names["dialog"], "text",
                      {{"text", "between us"}, {"forwardedFrom", carolsOrigin}})
                     .value("type"),
                 "message_ack");
        // The dimensions, sizes and duration given here are the values that the stored column
        // expects back.
        names["photo"] = uploaded("photo", "image/jpeg", 64, {{"width", 640}, {"height", 480}});
        names["file"] = uploaded("file", "application/pdf", 32);
        names["voice"] = uploaded("voice", "audio/ogg", 16, {{"durationMs", 900}});
    }
    void cleanup() {
        http.reset();
        server.reset();
    }

    // "given" is what Alice sends and "stored" is what Bob then reads. Both may hold placeholders.
    void keepsTheFieldsOfTheKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("given");
        QTest::addColumn<QJsonObject>("stored");
        const QJsonObject forgedPreview{{"url", "https://example.test/a"},
                                        {"image", "http://127.0.0.1:9/endless.png"}};
        const QJsonArray forgedMentions{"bob", "carol"};
        // A forward origin; a seq of 0 names no message.
        const auto origin = [](const QString& chat, const QString& sender, const QString& name,
                               int seq) {
            QJsonObject o{{"chatId", chat}, {"senderId", sender}, {"senderName", name}};
            // The key is left out altogether, which is not the same as sending a 0.
            if (seq) o.insert("origSeq", seq);
            return o;
        };
        // A true description of Bob's "hi" in the shared dialog. It serves both as an honest
        // origin and as what a forged one has to be corrected to.
        const QJsonObject bobsHi = origin("$dialog", "$bob", "Bob", 1);
        const QJsonObject carolsWords = origin("$hidden", "$carol", "carol", 1);

        // The link and the @bob stay in the text as typed; only the separate fields around it
        // disappear.
        QTest::newRow("text: preview, mentions and unknown keys dropped")
            << "text"
            << QJsonObject{{"text", "see https://example.test/a @bob"},
                           {"linkPreview", forgedPreview},
                           {"mentions", forgedMentions},
                           {"senderId", "$carol"},
                           {"caption", "x"}}
            << QJsonObject{{"text", "see https://example.test/a @bob"}};
        QTest::newRow("text: reply and a readable origin kept")
            << "text" << QJsonObject{{"text", "q"}, {"replyToSeq", 1}, {"forwardedFrom", bobsHi}}
            << QJsonObject{{"text", "q"}, {"replyToSeq", 1}, {"forwardedFrom", bobsHi}};
        // Chat and seq find the message, and the sender is then taken from it: seq 1 in the dialog
        // is Bob's, so "Carol" gives way to Bob's id and name.
        QTest::newRow("text: a forged sender is replaced by the real one")
            << "text"
            << QJsonObject{{"text", "hi"},
                           {"forwardedFrom", origin("$dialog", "$carol", "Carol", 1)}}
            << QJsonObject{{"text", "hi"}, {"forwardedFrom", bobsHi}};
        // The origin is true, but Alice has no access to that chat and nobody forwarded seq 2 to
        // her. The message is still accepted, only without the origin.
        QTest::newRow("text: an origin in a chat the sender cannot read is dropped")
            << "text"
            << QJsonObject{{"text", "only for Bob"},
                           {"forwardedFrom", origin("$hidden", "$carol", "carol", 2)}}
            << QJsonObject{{"text", "only for Bob"}};
        QTest::newRow("text: an origin naming no message is dropped")
            << "text"
            << QJsonObject{{"text", "hi"}, {"forwardedFrom", origin("$dialog", "$bob", "Bob", 0)}}
            << QJsonObject{{"text", "hi"}};
        // The dialog holds two messages at this point, so 99 is beyond its end.
        QTest::newRow("text: an origin naming a missing message is dropped")
            << "text"
            << QJsonObject{{"text", "hi"}, {"forwardedFrom", origin("$dialog", "$bob", "Bob", 99)}}
            << QJsonObject{{"text", "hi"}};
        // Bob's forward in the dialog vouches for Carol's words: a forward of it names them.
        QTest::newRow("text: the first origin of a readable forward kept")
            << "text" << QJsonObject{{"text", "between us"}, {"forwardedFrom", carolsWords}}
            << QJsonObject{{"text", "between us"}, {"forwardedFrom", carolsWords}};
        // The place is right but the sender is wrong. The true one comes from Bob's forward in the
        // shared dialog, as Alice cannot read the hidden chat itself.
        QTest::newRow("text: a forged sender of a first origin is replaced")
            << "text"
            << QJsonObject{{"text", "between us"},
                           {"forwardedFrom", origin("$hidden", "$bob", "Bob", 1)}}
            << QJsonObject{{"text", "between us"}, {"forwardedFrom", carolsWords}};
        // The false width of 1 becomes 640, and the height, which was not sent, appears as 480. A
        // file name and a duration are not part of a photo and vanish.
        QTest::newRow("photo: the upload's metadata, not the sender's")
            << "photo"
            << QJsonObject{{"attachmentId", "$photo"},
                           {"caption", "look"},
                           {"mediaGroupId", "g1"},
                           {"mime", "text/html"},
                           {"width", 1},
                           {"size", 1},
                           {"name", "a.exe"},
                           {"durationMs", 5},
                           {"thumbAttachmentId", "$file"},
                           {"linkPreview", forgedPreview},
                           {"mentions", forgedMentions}}
            << QJsonObject{{"attachmentId", "$photo"},
                           {"caption", "look"},
                           {"mediaGroupId", "g1"},
                           {"mime", "image/jpeg"},
                           {"width", 640},
                           {"height", 480},
                           {"size", 64}};
        // For a file the name is the sender's choice, but the size of 999999 gives way to the real
        // 32, and an album id is dropped although a photo may have one.
        QTest::newRow("file: name kept, size is the upload's")
            << "file"
            << QJsonObject{{"attachmentId", "$file"}, {"caption", "read"},    {"name", "plan.pdf"},
                           {"size", 999999},          {"mediaGroupId", "g1"}, {"replyToSeq", 2}}
            << QJsonObject{{"attachmentId", "$file"},   {"caption", "read"}, {"name", "plan.pdf"},
                           {"mime", "application/pdf"}, {"size", 32},        {"replyToSeq", 2}};
        // Here the sender's 1500 wins over the upload's 900, unlike the size, which is the
        // upload's in each case. The next row shows 900 as the fallback.
        QTest::newRow("voice: duration kept, never a caption")
            << "voice"
            << QJsonObject{{"attachmentId", "$voice"}, {"caption", "c"}, {"durationMs", 1500}}
            << QJsonObject{{"attachmentId", "$voice"},
                           {"durationMs", 1500},
                           {"mime", "audio/ogg"},
                           {"size", 16}};
        QTest::newRow("voice: the upload's duration when none is given")
            << "voice" << QJsonObject{{"attachmentId", "$voice"}}
            << QJsonObject{{"attachmentId", "$voice"},
                           {"durationMs", 900},
                           {"mime", "audio/ogg"},
                           {"size", 16}};
        // The origin is a true one that a text would keep; a location drops it all the same, along
        // with the expiry and the heading.
        QTest::newRow("location: no forged times, no origin")
            << "location" << QJsonObject{{"lat", 1.5},    {"lon", 2.5},
                                         {"live", false}, {"expiresAt", "2099-01-01T00:00:00.000Z"},
                                         {"heading", 90}, {"forwardedFrom", bobsHi}}
            << QJsonObject{{"lat", 1.5}, {"lon", 2.5}};
    }
    void keepsTheFieldsOfTheKind() {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, given);
        QFETCH(QJsonObject, stored);
        const QJsonObject ack = send(alice, names["dialog"], kind, named(given).toObject());
        QCOMPARE(ack.value("type").toString(), QStringLiteral("message_ack"));
        const QJsonArray seen = history(bob, names["dialog"]);
        // The whole object is compared, so an extra key fails the row just as a missing or wrong
        // one does.
        QCOMPARE(seen.last().toObject().value("content").toObject(), named(stored).toObject());
    }

    void pollsHoldTheServersIdsAndCounts() {
        // The spaces around the question and the first option are there to be trimmed, and the id,
        // closing time and voter count are values a sender may not set.
        const QJsonObject ack =
            send(alice, names["dialog"], "poll",
                 {{"question", " Lunch? "},
                  {"options", QJsonArray{" soup ", "salad"}},
                  {"multi", true},
                  {"anonymous", false},
                  {"pollId", "999"},
                  {"closedAt", "2020-01-01T00:00:00.000Z"},
                  {"totalVoters", 50},
                  {"linkPreview", QJsonObject{{"url", "https://example.test"}}}});
        QCOMPARE(ack.value("type").toString(), QStringLiteral("message_ack"));
        const QJsonObject content =
            history(bob, names["dialog"]).last().toObject().value("content").toObject();
        QCOMPARE(content.value("question").toString(), QStringLiteral("Lunch?"));
        QCOMPARE(content.value("multi"), QJsonValue(true));
        // The server's id cannot be known in advance, so the test only demands that it is not the
        // one sent.
        QVERIFY(content.value("pollId").toString() != QLatin1String("999"));
        QVERIFY(!content.contains("closedAt"));
        QVERIFY(!content.contains("linkPreview"));
        // The count is present and 0, not the 50 that was sent.
        QCOMPARE(content.value("totalVoters").toInteger(), 0);
        const QJsonArray options = content.value("options").toArray();
        QCOMPARE(options.size(), 2);
        // Options are sent as plain texts but stored as objects, so the text is read from a field.
        QCOMPARE(options.first().toObject().value("text").toString(), QStringLiteral("soup"));
    }

    void refusesWhatExceedsItsLimits_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("given");
        const auto letters = [](int n) { return QString(n, QChar('a')); };
        // The eleven options are all different, "0" to "10", so the refusal can only be about
        // their number.
        QJsonArray eleven;
        for (int i = 0; i < 11; ++i) eleven.append(QString::number(i));
        // The flags are fixed and valid, so a refused poll fails on its question or its options.
        const auto poll = [](const QString& question, const QJsonArray& options) {
            return QJsonObject{{"question", question},
                               {"options", options},
                               {"multi", false},
                               {"anonymous", false}};
        };
        // The lengths in this table are one above what is allowed: 4097 letters against 4096, or
        // 1025 against the 1024 that an edit accepts below.
        QTest::newRow("text of 4097") << "text" << QJsonObject{{"text", letters(4097)}};
        QTest::newRow("caption of 1025")
            << "photo" << QJsonObject{{"attachmentId", "$photo"}, {"caption", letters(1025)}};
        QTest::newRow("file name of 256")
            << "file" << QJsonObject{{"attachmentId", "$file"}, {"name", letters(256)}};
        QTest::newRow("file name not a text")
            << "file" << QJsonObject{{"attachmentId", "$file"}, {"name", 5}};
        QTest::newRow("album id of 65")
            << "photo" << QJsonObject{{"attachmentId", "$photo"}, {"mediaGroupId", letters(65)}};
        QTest::newRow("negative duration")
            << "voice" << QJsonObject{{"attachmentId", "$voice"}, {"durationMs", -1}};
        QTest::newRow("question of 301") << "poll" << poll(letters(301), {"a", "b"});
        QTest::newRow("eleven options") << "poll" << poll("Q", eleven);
        QTest::newRow("option of 101") << "poll" << poll("Q", {"a", letters(101)});
        // A day is 86400000 milliseconds, and one more is too long.
        QTest::newRow("live for more than a day")
            << "location"
            << QJsonObject{{"lat", 1.0},
                           {"lon", 2.0},
                           {"live", true},
                           {"livePeriodMs", 24LL * 3600 * 1000 + 1}};
        QTest::newRow("origin not an object")
            << "text" << QJsonObject{{"text", "x"}, {"forwardedFrom", "bob"}};
        // The attachment is Alice's own, so the refusal concerns the kind of message and not
        // access to the file.
        QTest::newRow("attachment on a text")
            << "text" << QJsonObject{{"text", "x"}, {"attachmentId", "$photo"}};
    }
    void refusesWhatExceedsItsLimits() {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, given);
        const QJsonObject reply = send(alice, names["dialog"], kind, named(given).toObject());
        QCOMPARE(reply.value("type").toString(), QStringLiteral("error"));
        QCOMPARE(reply.value("payload").toObject().value("code").toString(),
                 QStringLiteral("validation_error"));
        // The two messages are those written by init. A refused one must not be stored, not even
        // in a shortened form.
        QCOMPARE(history(bob, names["dialog"]).size(), 2);
    }

    void editsKeepTheCaptionLimit() {
        QCOMPARE(send(alice, names["dialog"], "photo",
                      named(QJsonObject{{"attachmentId", "$photo"}, {"caption", "c"}}).toObject())
                     .value("type"),
                 "message_ack");
        // One connection serves both edits, so the second also shows that a refused edit leaves it
        // usable.
        WsClient ws(server->origin());
        QVERIFY(ws.open());
        ws.authenticate(alice.accessToken);
        const auto edit = [&](int length) {
            return ws
                .request("edit_message",
                         QJsonObject{{"chatId", names["dialog"]},
                                     {"seq", 3},
                                     {"content", QJsonObject{{"text", QString(length, 'a')}}}})
                .value("type")
                .toString();
        };
        // The new text of a photo is its caption. 1025 letters would be fine for a text message,
        // which may have 4096, but are too many here; 1024 is the last length accepted.
        QCOMPARE(edit(1025), QStringLiteral("error"));
        QCOMPARE(edit(1024), QStringLiteral("ack"));
    }
};

QTEST_GUILESS_MAIN(TestServerMessageContent)
#include "test_server_message_content.moc"
