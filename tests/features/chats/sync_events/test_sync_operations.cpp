// Optimistic changes of messages and chats (taken back when refused), channel operations,
// and locations, live locations and polls, which are sent only over a live connection.
#include "sync_harness.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Text that isn't a valid JSON object gives an empty object instead of an error, so a typo in a
// literal shows up later as missing fields.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Stores messages 5, 6 and 7, which makes three the expected size of an unchanged history. The
// counts, pin and texts set here are what refused operations must bring back.
void seed(SyncHarness& h) {
    QJsonObject c = serverChat("c", "group", 8, {"me", "peer"});
    // Pin 3 differs both from the 5 the tests pin and from no pin at all, so a restored pin can't
    // be mistaken for either.
    c.insert("pinnedSeq", 3);
    h.putChat(c);
    QJsonObject m5 = serverMessage("c", 5, "me", "original");
    // Both counts are 3 and one of the ❤ is the user's own, so switching away from it changes both
    // counts.
    m5["reactions"] = QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 3}},
                                 QJsonObject{{"emoji", "❤"}, {"count", 3}, {"mine", true}}};
    h.putMessage(m5);
    QJsonObject m6 = serverMessage("c", 6, "peer");
    m6["kind"] = "poll";
    // The user's vote is already among the three on a and the four voters; the vote rows below are
    // worked out from that.
    m6["content"] = parse(R"({"pollId":"p1","question":"Q","totalVoters":4,"myOptionIds":["a"],
        "options":[{"id":"a","text":"A","count":3},{"id":"b","text":"B","count":1}]})");
    h.putMessage(m6);
    QJsonObject m7 = serverMessage("c", 7, "me");
    m7["kind"] = "photo";
    // The caption is read back as the message's text and the attachment id through its media, the
    // two things a refused delete must restore.
    m7["content"] = QJsonObject{{"attachmentId", "att"}, {"caption", "cap"}};
    h.putMessage(m7);
}

// Keeps the stored order, so a comparison checks sorting as well as counts. The seeded message 5
// reads "👍3,❤3*", the star marking the user's own reaction.
QString reactionsText(const Message& m) {
    QStringList parts;
    for (const MessageReaction& r : m.reactions)
        parts << r.emoji + QString::number(r.count) + (r.mine ? "*" : "");
    return parts.join(',');
}

// Works only for a message that carries a poll, since m.poll is dereferenced unchecked. The seeded
// poll reads "a:3,b:1 tv=4 mine=a".
QString poll(const Message& m) {
    QStringList parts;
    for (const PollOption& o : m.poll->options) parts << o.id + ":" + QString::number(o.count);
    return parts.join(',') + " tv=" + QString::number(m.poll->totalVoters) +
           " mine=" + QStringList(m.poll->myOptionIds.begin(), m.poll->myOptionIds.end()).join(',');
}

}  // namespace

// Each test builds its own harness, so no store, peer or failure setting carries over between
// tests. The slots ending in _data supply the rows for the slot of the same name.
class TestSyncOperations : public QObject {
    Q_OBJECT
private slots:
    void reactions_data() {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("request");
        // The user holds one reaction per message: ❤ goes from 3 to 2 as 👍 goes from 3 to 4, and a
        // single set_reaction covers both.
        QTest::newRow("switch to another emoji") << "👍"
                                                 << "👍4*,❤2"
                                                 << "set_reaction";
        QTest::newRow("toggle own off") << "❤"
                                        << "👍3,❤2"
                                        << "remove_reaction";
        // The old ❤ is given up here too. The new emoji has a count of 1 and goes last, because
        // higher counts come first.
        QTest::newRow("new emoji") << "😀"
                                   << "👍3,❤2,😀1*"
                                   << "set_reaction";
    }
    void reactions() {
        QFETCH(QString, emoji);
        QFETCH(QString, shown);
        QFETCH(QString, request);
        // Every row runs accepted and refused, each time on a fresh harness, as the first run
        // would leave changed counts behind.
        for (const bool refused : {false, true}) {
            SyncHarness h;
            seed(h);
            QVERIFY(h.startConnected());
            if (refused) h.mode[request] = "error";
            awaitTask(h.sync->toggleReaction("c", 5, emoji));
            const QList<QJsonObject> frames = h.peer.framesOfType(request);
            QCOMPARE(frames.size(), 1);
            QCOMPARE(frames.first()["payload"].toObject()["emoji"].toString(), emoji);
            // Switching must not send a removal of the old emoji first, and taking one's own off
            // must not send a set.
            QCOMPARE(
                h.peer.framesOfType(request == "set_reaction" ? "remove_reaction" : "set_reaction")
                    .size(),
                0);
            // Taking back restores the counts, the order and the user's own mark together.
            QCOMPARE(reactionsText(*h.message("c", 5)), refused ? QStringLiteral("👍3,❤3*") : shown);
        }
    }

    // Ties in count are broken by UTF-16 code units: ❤ is the single unit 2764, while 👍 and 😀 are
    // surrogate pairs starting with D83D and differ in the second unit, DC4D before DE00. Hence ❤,
    // 👍, 😀.
    void equalCountsSortByCodeUnits() {
        SyncHarness h;
        QJsonObject m = serverMessage("c", 9, "peer");
        m["reactions"] = QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 1}},
                                    QJsonObject{{"emoji", "😀"}, {"count", 1}, {"mine", true}}};
        h.putMessage(m);
        auto running = h.sync->toggleReaction("c", 9, "❤");  // offline: shown, then taken back
        // The 😀 had only the user's reaction, so it falls to 0 and leaves the list. This has to be
        // checked before the task is awaited, because by its end the change is gone.
        QTRY_COMPARE_WITH_TIMEOUT(reactionsText(*h.message("c", 9)), QStringLiteral("❤1*,👍1"),
                                  3000);
        awaitTask(std::move(running));
        QCOMPARE(reactionsText(*h.message("c", 9)), QStringLiteral("👍1,😀1*"));
    }

    void reactionShowsAtOnce() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        // The request gets no answer, so the new counts seen below can only come from the local
        // change.
        h.mode["set_reaction"] = "drop";
        auto running = h.sync->toggleReaction("c", 5, "👍");
        QTRY_COMPARE_WITH_TIMEOUT(reactionsText(*h.message("c", 5)), QStringLiteral("👍4*,❤2"),
                                  3000);
        awaitTask(std::move(running));  // times out and takes it back
        QCOMPARE(reactionsText(*h.message("c", 5)), QStringLiteral("👍3,❤3*"));
    }

    void votes_data() {
        QTest::addColumn<QStringList>("choice");
        QTest::addColumn<QString>("shown");
        // One vote moves: a falls from 3 to 2, b rises from 1 to 2, and the number of voters stays
        // 4.
        QTest::newRow("move from a to b") << QStringList{"b"} << "a:2,b:2 tv=4 mine=b";
        // An empty choice withdraws the vote, so the user also stops counting as a voter and the
        // total falls from 4 to 3.
        QTest::newRow("withdraw") << QStringList{} << "a:2,b:1 tv=3 mine=";
        // The user's earlier vote is taken off before the new one is counted, so nothing changes
        // on screen, yet the request is still sent.
        QTest::newRow("same choice") << QStringList{"a"} << "a:3,b:1 tv=4 mine=a";
        // Only b gains a vote; a already includes the user's, and a voter with two options is
        // still one voter.
        QTest::newRow("add b to a") << QStringList{"a", "b"} << "a:3,b:2 tv=4 mine=a,b";
    }
    void votes() {
        QFETCH(QStringList, choice);
        QFETCH(QString, shown);
        for (const bool refused : {false, true}) {
            SyncHarness h;
            seed(h);
            QVERIFY(h.startConnected());
            if (refused) h.mode["vote"] = "error";
            // A vote names only the poll; the message that holds it, 6 here, has to be found from
            // the poll's id.
            awaitTask(h.sync->vote("p1", choice));
            QCOMPARE(h.peer.framesOfType("vote").size(), 1);
            QCOMPARE(poll(*h.message("c", 6)),
                     refused ? QStringLiteral("a:3,b:1 tv=4 mine=a") : shown);
        }
    }

    void firstVoteAndClosedPoll() {
        SyncHarness h;
        seed(h);
        QJsonObject m = serverMessage("c", 9, "peer");
        m["kind"] = "poll";
        // There is no myOptionIds, so the user hasn't voted yet and the first vote must raise the
        // voters from 0 to 1.
        m["content"] = parse(R"({"pollId":"p2","question":"Q","totalVoters":0,
            "options":[{"id":"x","text":"X","count":0}]})");
        h.putMessage(m);
        QJsonObject closed = m;
        // Only the seq and the content are replaced; the rest of the closed poll's message is the
        // same as in the open one.
        closed["seq"] = 10;
        closed["content"] =
            parse(R"({"pollId":"p3","question":"Q","closedAt":"2026-01-01T00:00:00.000Z",
            "options":[{"id":"x","text":"X","count":0}]})");
        h.putMessage(closed);
        QVERIFY(h.startConnected());
        awaitTask(h.sync->vote("p2", {"x"}));
        QCOMPARE(poll(*h.message("c", 9)), QStringLiteral("x:1 tv=1 mine=x"));
        // A poll with closedAt set takes no vote: neither the counts nor the user's choice move,
        // not even for a moment that would need taking back.
        awaitTask(h.sync->vote("p3", {"x"}));
        QCOMPARE(poll(*h.message("c", 10)), QStringLiteral("x:0 tv=0 mine="));
        // The single request is the one for p2; the closed poll sent none.
        QCOMPARE(h.peer.framesOfType("vote").size(), 1);
    }

    void editRefusedRestoresTextAndTime() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        h.mode["edit_message"] = "error";
        awaitTask(h.sync->editMessage("c", 5, "changed"));
        QCOMPARE(h.message("c", 5)->text, QStringLiteral("original"));
        // The message had never been edited, so taking back must leave no edit time, not merely an
        // older one.
        QVERIFY(!h.message("c", 5)->editedAt);
        // With the refusal lifted the same edit goes through, which shows that the refused one
        // left nothing behind that blocks it.
        h.mode.remove("edit_message");
        awaitTask(h.sync->editMessage("c", 5, "changed"));
        QCOMPARE(h.message("c", 5)->text, QStringLiteral("changed"));
        QVERIFY(h.message("c", 5)->editedAt);
    }

    // The chat's preview shows the last message as it now reads, and as it reads again when
    // the server refuses the edit.
    void editOfTheLastMessageMovesThePreview() {
        SyncHarness h;
        seed(h);
        // Replaces the seeded chat with one that ends at message 5, since the preview follows an
        // edit only of the message it shows.
        QJsonObject c = serverChat("c", "group", 5, {"me", "peer"});
        // The preview holds its own copy of the text, so an edit has to change both the message
        // and this copy, and taking it back has to restore both.
        c.insert("lastMessage", QJsonObject{{"seq", 5},
                                            {"senderId", "me"},
                                            {"kind", "text"},
                                            {"text", "original"},
                                            {"createdAt", isoFromMs(kBaseMs)}});
        h.putChat(c);
        QVERIFY(h.startConnected());
        h.mode["edit_message"] = "error";
        auto refused = h.sync->editMessage("c", 5, "refused");
        // Checked while the request is still running; once the task has finished the refused text
        // is gone again.
        QTRY_COMPARE_WITH_TIMEOUT(h.chat("c")->lastMessage->text, QStringLiteral("refused"), 3000);
        awaitTask(std::move(refused));
        QCOMPARE(h.chat("c")->lastMessage->text, QStringLiteral("original"));
        h.mode.remove("edit_message");
        awaitTask(h.sync->editMessage("c", 5, "changed"));
        QCOMPARE(h.chat("c")->lastMessage->text, QStringLiteral("changed"));
    }

    void editOfflineShowsThenTakesBack() {
        SyncHarness h;  // never connected: the request times out
        seed(h);
        auto running = h.sync->editMessage("c", 5, "offline");
        QTRY_COMPARE_WITH_TIMEOUT(h.message("c", 5)->text, QStringLiteral("offline"), 3000);
        // The edit time is set locally along with the text, without waiting for the server, and so
        // has to be taken back with it.
        QVERIFY(h.message("c", 5)->editedAt);
        awaitTask(std::move(running));
        QCOMPARE(h.message("c", 5)->text, QStringLiteral("original"));
        QVERIFY(!h.message("c", 5)->editedAt);
    }

    void deleteRefusedRestoresTextAndMedia() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        h.mode["delete_message"] = "error";
        auto running = h.sync->deleteMessage("c", 7);
        QTRY_VERIFY_WITH_TIMEOUT(h.message("c", 7)->deletedAt.has_value(), 3000);
        // Deleting drops the media at once, so the operation must keep the old content until the
        // server has answered, or there would be nothing to restore.
        QVERIFY(!h.message("c", 7)->media);
        awaitTask(std::move(running));
        QVERIFY(!h.message("c", 7)->deletedAt);
        QCOMPARE(h.message("c", 7)->text, QStringLiteral("cap"));
        QCOMPARE(h.message("c", 7)->media->attachmentId, std::optional<QString>("att"));
    }

    // A dash stands for no pinned message. Refused rows expect the seeded 3 in both directions,
    // the pin that was there before and not simply an empty one.
    void pins_data() {
        QTest::addColumn<bool>("unpin");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("pinned");
        QTest::newRow("pin") << false << false << "5";
        QTest::newRow("pin refused") << false << true << "3";
        QTest::newRow("unpin") << true << false << "-";
        QTest::newRow("unpin refused restores") << true << true << "3";
    }
    void pins() {
        QFETCH(bool, unpin);
        QFETCH(bool, refused);
        QFETCH(QString, pinned);
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        if (refused) h.mode[unpin ? "unpin" : "pin"] = "error";
        awaitTask(unpin ? h.sync->unpinMessage("c") : h.sync->pinMessage("c", 5));
        // The pin is only a number in the chat: 3 comes back although no message 3 is stored.
        const auto seq = h.chat("c")->pinnedSeq;
        QCOMPARE(seq ? QString::number(*seq) : QStringLiteral("-"), pinned);
    }

    // Messages and reactions that arrive while an operation waits (for the store after its
    // read, then for the server) stay, whether the request succeeds or is taken back.
    void eventsWhileAnOperationWaitsStay_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("outcome");  // what the operation left of its own field
        QTest::newRow("pin") << "pin" << false << "pinned 5";
        QTest::newRow("pin refused") << "pin" << true << "pinned 3";
        QTest::newRow("unpin") << "unpin" << false << "pinned -";
        QTest::newRow("unpin refused") << "unpin" << true << "pinned 3";
        QTest::newRow("mute") << "mute" << false << "muted";
        QTest::newRow("mute refused") << "mute" << true << "not muted";
        QTest::newRow("delete") << "delete" << false << "deleted";
        QTest::newRow("delete refused") << "delete" << true << "original";
    }
    void eventsWhileAnOperationWaitsStay() {
        QFETCH(QString, operation);
        QFETCH(bool, refused);
        QFETCH(QString, outcome);
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        const auto incoming = [&](qint64 seq) {
            h.event("message", QJsonObject{{"message", serverMessage("c", seq, "peer")}});
        };
        // Message 9 lands between the operation's read and its write. An operation that wrote back
        // the whole chat or message it had read would wipe out what arrived in between.
        h.store.afterNextRead = [&] { incoming(9); };
        // Message 10 and a new reaction list for message 5 arrive while the request is with the
        // server. A refused operation that restored a full copy taken at its start would lose
        // them.
        const auto whileWaiting = [&] {
            incoming(10);
            h.event(
                "reaction_update",
                QJsonObject{{"chatId", "c"},
                            {"seq", 5},
                            {"reactions", QJsonArray{QJsonObject{{"emoji", "🔥"}, {"count", 1}}}}});
        };
        // Apart from delete, the operation names double as frame types. Mute sends no frame; it
        // goes over REST, which is why that side has its own hook below.
        const QString request = operation == "delete" ? "delete_message" : operation;
        if (refused) h.mode[request] = "error";
        // The original responder is copied first and captured by value; the new one replaces it in
        // the peer and still has to call it to get the request answered.
        const auto answer = h.peer.respond;
        h.peer.respond = [&, answer](const QJsonObject& frame) {
            // The events go out before the answer, so they reach the client while the operation is
            // still waiting.
            if (frame.value("type").toString() == request) whileWaiting();
            answer(frame);
        };
        h.rest.whileAnswering = [&](const QString& path) {
            if (path == "/chats/c/state") whileWaiting();
        };
        // Set for every refused row, but only mute uses this path; the others are refused through
        // the peer's mode.
        if (refused) h.rest.failures["/chats/c/state"] = 1;

        if (operation == "pin") awaitTask(h.sync->pinMessage("c", 5));
        if (operation == "unpin") awaitTask(h.sync->unpinMessage("c"));
        if (operation == "mute") awaitTask(h.sync->setChatState("c", std::nullopt, true));
        if (operation == "delete") awaitTask(h.sync->deleteMessage("c", 5));

        const Chat chat = *h.chat("c");
        // Messages 9 and 10 are both from the peer and each counts once, whichever way the
        // operation ended.
        QCOMPARE(chat.unreadCount, qint64(2));
        QCOMPARE(chat.lastSeq, qint64(10));
        QCOMPARE(chat.lastMessage->seq, qint64(10));
        const Message m5 = *h.message("c", 5);
        // The server's list replaces the seeded 👍 and ❤, and must outlast a refused delete, which
        // may bring back the text but not the old reactions.
        QCOMPARE(reactionsText(m5), QStringLiteral("🔥1"));
        QString own;
        if (operation == "pin" || operation == "unpin") {
            own = "pinned " + (chat.pinnedSeq ? QString::number(*chat.pinnedSeq) : "-");
        } else if (operation == "mute") {
            own = chat.muted ? "muted" : "not muted";
        } else {
            // "deleted, text kept" matches no expected outcome, so a delete that marks the message
            // but leaves its text fails with a value that says why.
            own = m5.deletedAt ? (m5.text.isEmpty() ? "deleted" : "deleted, text kept") : m5.text;
        }
        QCOMPARE(own, outcome);
    }

    // A change of the same message that lands while the user's change is being written, sent
    // or taken back stays: each write is one step of the store.
    void changesOfTheSameMessageMeanwhileStay_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("outcome");  // what the operation left of its own field
        QTest::newRow("edit") << "edit_message" << false << "changed";
        QTest::newRow("edit refused") << "edit_message" << true << "original";
        QTest::newRow("reaction") << "set_reaction" << false << "👍3,❤2,😀1*";
        QTest::newRow("reaction refused") << "set_reaction" << true << "👍3,❤3*";
        QTest::newRow("vote") << "vote" << false << "a:2,b:2 tv=4 mine=b";
        QTest::newRow("vote refused") << "vote" << true << "a:3,b:1 tv=4 mine=a";
    }
    void changesOfTheSameMessageMeanwhileStay() {
        QFETCH(QString, operation);
        QFETCH(bool, refused);
        QFETCH(QString, outcome);
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        // The poll is message 6; edits and reactions work on message 5.
        const qint64 seq = operation == "vote" ? 6 : 5;
        // The update carries mentions only, a field that none of the three operations changes, so
        // its loss can only come from an operation writing over it.
        const auto mention = [&] {
            h.event("message_updated",
                    QJsonObject{{"chatId", "c"},
                                {"seq", seq},
                                {"content", QJsonObject{{"mentions", QJsonArray{"peer"}}}}});
        };
        // Right after a read of the message: before the change is written, and before a refused
        // one is taken back.
        h.store.afterNextRead = mention;
        if (refused) h.mode[operation] = "error";
        const auto answer = h.peer.respond;
        h.peer.respond = [&, answer](const QJsonObject& frame) {
            // The hook serves one read, so it is set again just before the refusal is sent; the
            // next read is then the one made for taking the change back.
            if (refused && frame.value("type").toString() == operation) {
                h.store.afterNextRead = mention;
            }
            answer(frame);
        };

        if (operation == "edit_message") awaitTask(h.sync->editMessage("c", 5, "changed"));
        if (operation == "set_reaction") awaitTask(h.sync->toggleReaction("c", 5, "😀"));
        if (operation == "vote") awaitTask(h.sync->vote("p1", {"b"}));
        QCOMPARE(h.peer.framesOfType(operation).size(), 1);
        // A write that read nothing first gave the change no chance to land between: it lands
        // now.
        if (const auto late = std::exchange(h.store.afterNextRead, {})) late();

        const Message m = *h.message("c", seq);
        // The mention must survive both the user's write and, in refused rows, the write that
        // takes it back.
        QCOMPARE(m.mentions, QList<QString>{"peer"});
        QString own;
        if (operation == "edit_message") own = m.text;
        if (operation == "set_reaction") own = reactionsText(m);
        if (operation == "vote") own = poll(m);
        QCOMPARE(own, outcome);
    }

    void chatStateSendsOnlyGivenFlags() {
        SyncHarness h;
        seed(h);
        // No connection is started: chat flags go over REST, not as frames.
        awaitTask(h.sync->setChatState("c", std::nullopt, std::nullopt, true));
        QCOMPARE(h.rest.log, QStringList{"PATCH /chats/c/state"});
        // Flags passed as nullopt are left out of the body, so the server isn't told to change
        // them.
        QCOMPARE(h.rest.bodies.first(), QByteArray(R"({"archived":true})"));
        QVERIFY(h.chat("c")->archived);
        QVERIFY(!h.chat("c")->muted);

        // Only the mute is taken back; the archived flag set by the earlier call stays.
        h.rest.failures["/chats/c/state"] = 1;
        awaitTask(h.sync->setChatState("c", std::nullopt, true, std::nullopt));
        QVERIFY(!h.chat("c")->muted);
        QVERIFY(h.chat("c")->archived);

        awaitTask(h.sync->setChatState("nope", true));
        // The log holds the two calls for "c", the failed one included. A chat that isn't stored
        // causes no request.
        QCOMPARE(h.rest.log.size(), 2);
    }

    // Each of these operations starts from a stored message, chat or poll. With an empty store
    // they end without an exception and send nothing, even though the connection is up.
    void nothingStoredNothingSent() {
        SyncHarness h;
        QVERIFY(h.startConnected());
        awaitTask(h.sync->editMessage("c", 5, "x"));
        awaitTask(h.sync->deleteMessage("c", 5));
        awaitTask(h.sync->toggleReaction("c", 5, "👍"));
        awaitTask(h.sync->pinMessage("c", 5));
        awaitTask(h.sync->vote("p1", {"a"}));
        for (const char* type : {"edit_message", "delete_message", "set_reaction", "pin", "vote"}) {
            QVERIFY2(h.peer.framesOfType(type).isEmpty(), type);
        }
    }

    void hideForMe() {
        SyncHarness h;
        seed(h);
        awaitTask(h.sync->hideMessageForMe("c", 5));
        // Hiding marks the message instead of removing it: it can still be fetched by its seq, but
        // the chat's message list leaves it out. No server is needed.
        QVERIFY(h.message("c", 5)->hiddenLocally);
        for (const Message& m : awaitTask(h.store.getMessages("c"))) QVERIFY(m.seq != 5);
    }

    void channelOperations() {
        SyncHarness h;
        QJsonObject channel = serverChat("ch", "channel", 3, {"owner"});
        channel["myRole"] = "member";
        h.rest.replies["/chats/ch/subscribe"] = channel;
        h.rest.fillHistory("ch", 1, 3, "owner");
        // The channel isn't stored beforehand; subscribing stores the chat from the reply and
        // loads its three messages.
        const Chat subscribed = awaitTask(h.sync->subscribeChannel("ch"));
        QCOMPARE(subscribed.id, QStringLiteral("ch"));
        QCOMPARE(awaitTask(h.store.getMessages("ch")).size(), 3);

        awaitTask(h.sync->unsubscribeChannel("ch"));
        QVERIFY(h.chat("ch").has_value());
        // Unsubscribing keeps the channel in the store and clears only the user's role.
        QVERIFY(!h.chat("ch")->myRole);

        // The first delete fails and the second goes through. Unlike a refused edit or pin, the
        // failure reaches the caller, and the chat must still be there afterwards.
        h.rest.failures["/chats/ch"] = 1;
        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(h.sync->deleteChannel("ch")));
        QVERIFY(h.chat("ch").has_value());
        awaitTask(h.sync->deleteChannel("ch"));
        QVERIFY(!h.chat("ch").has_value());
        // Deleting the channel takes its messages along, so none stay behind without a chat.
        QVERIFY(awaitTask(h.store.getMessages("ch")).isEmpty());
    }

    // --- locations and polls ---

    void locationConfirmed() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        awaitTask(h.sync->sendLocation("c", 55.75, 37.61, 5));
        const QJsonObject frame = h.peer.framesOfType("send_message").first()["payload"].toObject();
        QCOMPARE(frame["kind"].toString(), QStringLiteral("location"));
        // The whole content is compared, so a plain location must carry no live fields, and the
        // reply goes inside the content.
        QCOMPARE(frame["content"].toObject(),
                 (QJsonObject{{"lat", 55.75}, {"lon", 37.61}, {"replyToSeq", 5}}));
        // Once confirmed, the message is found under the server's seq; until then a local message
        // has a negative one.
        const auto confirmed = h.message("c", h.nextSeq);
        QVERIFY(confirmed);
        QCOMPARE(confirmed->status, MessageStatus::sent);
        QCOMPARE(confirmed->location->lat, 55.75);
        QCOMPARE(h.chat("c")->lastSeq, h.nextSeq);
    }

    void locationWithoutAckFailsAndRetries() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        h.mode["send_message"] = "drop";
        awaitTask(h.sync->sendLocation("c", 1.5, 2.5));
        // Without an answer there is no server seq, so the client's own id from the sent frame is
        // the only way to find the message.
        const auto failed = awaitTask(h.store.findByClientMsgId(h.peer.framesOfType("send_message")
                                                                    .first()["payload"]
                                                                    .toObject()["clientMsgId"]
                                                                    .toString()));
        QCOMPARE(failed->status, MessageStatus::failed);
        QVERIFY(failed->seq < 0);
        h.mode.remove("send_message");
        awaitTask(h.sync->retryMessage(*failed));
        // The confirmed message may appear only after the retry call has returned, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(h.message("c", h.nextSeq).has_value(), 3000);
        QCOMPARE(h.message("c", h.nextSeq)->status, MessageStatus::sent);
        QVERIFY(awaitTask(h.store.pendingOutbox()).isEmpty());
    }

    void locationWhileDisconnectedFailsVisibly() {
        SyncHarness h;
        seed(h);
        awaitTask(h.sync->sendLocation("c", 1.5, 2.5));
        QList<Message> mine;
        for (const Message& m : awaitTask(h.store.getMessages("c"))) {
            if (m.seq < 0) mine << m;
        }
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().status, MessageStatus::failed);
        QCOMPARE(h.chat("c")->lastMessage->seq, mine.first().seq);  // shown as the preview
        // The failed location isn't queued, so it won't be sent by itself on a later connection;
        // the user has to retry it.
        QVERIFY(awaitTask(h.store.pendingOutbox()).isEmpty());
        // A live location that couldn't be sent returns no seq, so the caller has nothing to
        // update, but its failed message is stored as well, making two.
        const auto live = awaitTask(h.sync->sendLiveLocation("c", 60000, 1.5, 2.5));
        QVERIFY(!live);
        int failed = 0;
        for (const Message& m : awaitTask(h.store.getMessages("c")))
            failed += m.status == MessageStatus::failed;
        QCOMPARE(failed, 2);
    }

    void liveLocationStartMoveStop() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        // Taken before sending, so that the expiry can be bounded: it is the clock at some moment
        // of the call plus 15 * 60 * 1000 = 900000 ms, between this time and a later one, each
        // plus the period.
        const qint64 before = DateTime::now().millis();
        const auto seq = awaitTask(h.sync->sendLiveLocation("c", 15 * 60 * 1000, 1.0, 2.0));
        QCOMPARE(seq, std::optional<qint64>(h.nextSeq));
        const QJsonObject content =
            h.peer.framesOfType("send_message").first()["payload"].toObject()["content"].toObject();
        QCOMPARE(
            content,
            (QJsonObject{{"lat", 1.0}, {"lon", 2.0}, {"live", true}, {"livePeriodMs", 900000}}));
        const LocationData started = *h.message("c", *seq)->location;
        QVERIFY(started.live);
        const qint64 expires = started.expiresAt->millis();
        QVERIFY(expires >= before + 900000 && expires <= DateTime::now().millis() + 900000);

        awaitTask(h.sync->updateLiveLocation("c", *seq, 1.1, 2.1));
        QCOMPARE(h.message("c", *seq)->location->lat, 1.1);
        QVERIFY(h.message("c", *seq)->location->live);
        // Moving the point must not extend the sharing: the expiry stays exactly as it was at the
        // start.
        QCOMPARE(h.message("c", *seq)->location->expiresAt->millis(), expires);
        // An ordinary move has no stop key at all; only the final update carries it.
        QCOMPARE(h.peer.framesOfType("update_location").last()["payload"].toObject(),
                 (QJsonObject{{"chatId", "c"}, {"seq", *seq}, {"lat", 1.1}, {"lon", 2.1}}));

        awaitTask(h.sync->updateLiveLocation("c", *seq, 1.2, 2.2, true));
        const LocationData stopped = *h.message("c", *seq)->location;
        QVERIFY(!stopped.live);
        // Stopping pulls the expiry back to no later than now, so a check of the time alone also
        // sees the sharing as over.
        QVERIFY(stopped.expiresAt->millis() <= DateTime::now().millis());
        QCOMPARE(
            h.peer.framesOfType("update_location").last()["payload"].toObject()["stop"].toBool(),
            true);
    }

    void liveUpdateOfflineMovesOnlyLocally() {
        SyncHarness h;
        seed(h);
        QJsonObject live = serverMessage("c", 8, "me");
        live["kind"] = "location";
        live["content"] = QJsonObject{{"lat", 1.0}, {"lon", 2.0}, {"live", true}};
        h.putMessage(live);
        // With no connection the point moves in the store and stays there; unlike an edit, it
        // isn't taken back.
        awaitTask(h.sync->updateLiveLocation("c", 8, 3.0, 4.0));
        QCOMPARE(h.message("c", 8)->location->lat, 3.0);
        QVERIFY(h.peer.framesOfType("update_location").isEmpty());
    }

    void failedLiveLocationRetriesAsSingle() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        h.mode["send_message"] = "error";
        QVERIFY(!awaitTask(h.sync->sendLiveLocation("c", 60000, 1.0, 2.0)));
        const QString id = h.peer.framesOfType("send_message")
                               .first()["payload"]
                               .toObject()["clientMsgId"]
                               .toString();
        const auto failed = awaitTask(h.store.findByClientMsgId(id));
        QCOMPARE(failed->status, MessageStatus::failed);
        h.mode.remove("send_message");
        awaitTask(h.sync->retryMessage(*failed));
        // Two frames in all: the refused live one and the retry.
        QTRY_COMPARE_WITH_TIMEOUT(h.peer.framesOfType("send_message").size(), 2, 3000);
        // The retry drops live and livePeriodMs and sends just the point, so it arrives as a
        // single location.
        QCOMPARE(
            h.peer.framesOfType("send_message").last()["payload"].toObject()["content"].toObject(),
            (QJsonObject{{"lat", 1.0}, {"lon", 2.0}}));
    }

    void pollSentInKeyOrder() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        awaitTask(h.sync->sendPoll("c", "Q?", {"A", "B"}, true, false));
        // The raw text is checked because QJsonObject sorts its keys: a parsed frame would put
        // "anonymous" first and hide the order that was sent.
        const QString text = h.peer.texts.filter("send_message").first();
        QVERIFY2(
            text.contains(
                R"("content":{"question":"Q?","options":["A","B"],"multi":true,"anonymous":false})"),
            qPrintable(text));
        // The chat's last seq moves on with the confirmation although the poll message itself
        // isn't stored yet.
        QCOMPARE(h.chat("c")->lastSeq, h.nextSeq);
        // Nothing stored until the server's message event.
        for (const Message& m : awaitTask(h.store.getMessages("c")))
            QVERIFY(m.kind != MessageKind::poll || m.seq == 6);
    }

    // Polls leave no failed message to retry, unlike locations, so the exception is the only sign
    // the caller gets.
    void pollFailuresReachTheCaller_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("disconnected") << "offline";
        QTest::newRow("refused") << "error";
        QTest::newRow("no answer") << "drop";
    }
    void pollFailuresReachTheCaller() {
        QFETCH(QString, how);
        SyncHarness h;
        seed(h);
        if (how != "offline") {
            QVERIFY(h.startConnected());
            h.mode["send_message"] = how;
        }
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 awaitTask(h.sync->sendPoll("c", "Q?", {"A", "B"}, false, false)));
        // Just the three seeded messages: a poll that failed in one of these ways stores nothing.
        QCOMPARE(awaitTask(h.store.getMessages("c")).size(), 3);
    }
};

// Runs on a QCoreApplication, so no display is needed, while the event loop that the timed waits
// depend on is still there.
QTEST_GUILESS_MAIN(TestSyncOperations)
#include "test_sync_operations.moc"
