// Delta sync of the chat list and of each chat's history, the update cursor, and the two
// history operations of the conversation view, against a scripted REST server.
#include "sync_harness.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Builds an own message that the server has not confirmed yet. The negative seq keeps it apart
// from server numbering, which starts at 1, so confirmedSeqs leaves it out while findByClientMsgId
// can still look it up by clientId.
Message pendingText(const QString& chatId, const QString& clientId) {
    Message m;
    m.chatId = chatId;
    m.seq = -5;
    m.senderId = QStringLiteral("me");
    m.clientMsgId = clientId;
    m.status = MessageStatus::pending;
    m.text = QStringLiteral("unsent");
    m.createdAt = DateTime::now();
    return m;
}

// Reads the seqs of one chat back from the store, leaving out pending rows with their negative
// seq. The result is sorted here, so callers may take first() and last() as the lowest and highest
// confirmed seq whatever order the store answers in. On an empty list those two calls are not
// allowed, so tests that expect nothing check isEmpty() instead.
QList<qint64> confirmedSeqs(SyncHarness& h, const QString& chatId) {
    QList<qint64> seqs;
    for (const Message& m : awaitTask(h.store.getMessages(chatId))) {
        if (m.seq > 0) seqs << m.seq;
    }
    std::sort(seqs.begin(), seqs.end());
    return seqs;
}

// Puts confirmed messages from..to, both ends included, straight into the store, so no request for
// them shows up in the REST log. Their text is "old", which lets a test tell a row the sync
// rewrote from one it left alone.
void storeHistory(SyncHarness& h, const QString& chatId, qint64 from, qint64 to,
                  const QString& sender = QStringLiteral("peer")) {
    QList<Message> list;
    for (qint64 seq = from; seq <= to; ++seq) {
        list << Message::fromServer(
            fromQJson(serverMessage(chatId, seq, sender, QStringLiteral("old"))));
    }
    awaitTask(h.store.upsertMessages(list));
}

// A chat row whose preview is built from the same serverMessage that a history of "c" holds at
// lastSeq, so the list and the history agree with each other. The read position is fixed at 1,
// which makes lastSeq - 1 the fitting unread count when all messages are from the peer.
QJsonObject chatWithPreview(qint64 lastSeq, qint64 unread) {
    QJsonObject chat = serverChat("c", "dialog", lastSeq, {"me", "peer"}, 1, unread);
    const QJsonObject last = serverMessage("c", lastSeq, "peer");
    chat.insert("lastMessage", QJsonObject{{"seq", lastSeq},
                                           {"senderId", "peer"},
                                           {"kind", "text"},
                                           {"content", last.value("content")},
                                           {"createdAt", last.value("createdAt")}});
    return chat;
}

}  // namespace

// Each test makes its own SyncHarness, so neither the store nor the request log carries over. The
// usual order is: script the server in h.rest, put the local state into h.store, await the sync,
// then check both the requests made and the rows left.
class TestSyncDelta : public QObject {
    Q_OBJECT
private slots:
    void historyCatchUp_data() {
        QTest::addColumn<qint64>("localTo");   // stored confirmed history 1..localTo (0: none)
        QTest::addColumn<qint64>("lastSeq");   // the server's lastSeq of the chat
        QTest::addColumn<qint64>("serverTo");  // the server really holds 1..serverTo
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<qint64>("firstStored");
        QTest::addColumn<qint64>("lastStored");

        // The page is asked for with lastSeq + 1, because before_seq leaves out the seq it names:
        // before 251 with limit 100 gives 151..250, with the newest message included.
        QTest::newRow("no local history: newest page only")
            << qint64(0) << qint64(250) << qint64(250) << QStringList{"?before_seq=251&limit=100"}
            << qint64(151) << qint64(250);
        // 400 - 100 = 300 missing messages, the largest gap that is still filled from the local
        // end. Three full pages close it exactly, and reaching lastSeq ends the paging, so no
        // fourth request is made to find an empty page.
        QTest::newRow("gap of exactly 300 pages forward")
            << qint64(100) << qint64(400) << qint64(400)
            << QStringList{"?after_seq=100&limit=100", "?after_seq=200&limit=100",
                           "?after_seq=300&limit=100"}
            << qint64(1) << qint64(400);
        // One message more, 401 - 100 = 301, and paging forward is given up. Keeping 1..100 beside
        // 302..401 would leave a hole in the middle of the stored history, so the old part has to
        // go.
        QTest::newRow("gap of 301 drops the history and takes the newest page")
            << qint64(100) << qint64(401) << qint64(401) << QStringList{"?before_seq=402&limit=100"}
            << qint64(302) << qint64(401);
        // The chat claims lastSeq 60 but the server holds only 1..50. The answer to after_seq=10
        // has 40 messages, fewer than the limit, and that alone must stop the loop; waiting to
        // reach 60 would never end.
        QTest::newRow("a short page ends forward paging")
            << qint64(10) << qint64(60) << qint64(50) << QStringList{"?after_seq=10&limit=100"}
            << qint64(1) << qint64(50);
        // The same mismatch with nothing to deliver at all: one request, no rows, and the stored
        // 1..10 stay as they are.
        QTest::newRow("an empty page ends forward paging")
            << qint64(10) << qint64(20) << qint64(10) << QStringList{"?after_seq=10&limit=100"}
            << qint64(1) << qint64(10);
        QTest::newRow("up to date: no request")
            << qint64(50) << qint64(50) << qint64(50) << QStringList{} << qint64(1) << qint64(50);
    }
    void historyCatchUp() {
        QFETCH(qint64, localTo);
        QFETCH(qint64, lastSeq);
        QFETCH(qint64, serverTo);
        QFETCH(QStringList, requests);
        QFETCH(qint64, firstStored);
        QFETCH(qint64, lastStored);

        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "dialog", lastSeq, {"me", "peer"})};
        h.rest.fillHistory("c", 1, serverTo, "peer");
        if (localTo > 0) storeHistory(h, "c", 1, localTo);
        // The pending row is there in each case, also where no confirmed history is stored. Its
        // seq -5 must not be mistaken for the newest local message: with localTo 0 the expected
        // request is still the one for the newest page.
        awaitTask(h.store.upsertMessage(pendingText("c", "cm-1")));

        awaitTask(h.sync->deltaSync());

        // Compares the whole list in order, so a superfluous request fails the case as surely as a
        // missing one.
        QCOMPARE(h.rest.requestsOf("c"), requests);
        const QList<qint64> seqs = confirmedSeqs(h, "c");
        // Together with the two ends below, the count shows that the stored range has no hole: for
        // 302..401 it must be 401 - 302 + 1 = 100.
        QCOMPARE(seqs.size(), lastStored - firstStored + 1);
        QCOMPARE(seqs.first(), firstStored);
        QCOMPARE(seqs.last(), lastStored);
        // Pending messages survive even when the confirmed history is dropped.
        QVERIFY(awaitTask(h.store.findByClientMsgId("cm-1")).has_value());
        // The chat row takes the server's lastSeq even when the history ended earlier, as in the
        // short page case, where 50 messages are stored and lastSeq is 60.
        QCOMPARE(h.chat("c")->lastSeq, lastSeq);
    }

    // Three read positions compete: the server says 10, the stored chat says 15 and the queue of
    // unacknowledged reads says 20. The highest wins, and the unread count is then worked out from
    // the stored messages, since the server's 20 belongs to its own lower position.
    void readPositionMergedWithLocalAndQueued() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 30, {"me", "peer"}, 10, 20)};
        h.rest.fillHistory("c", 1, 30, "peer");
        // The history array starts with seq 1, so index 24 is the message with seq 25.
        h.rest.history["c"][24] = serverMessage("c", 25, "me");  // my own: never unread
        QJsonObject deleted = serverMessage("c", 27, "peer");
        deleted.insert("deletedAt", isoFromMs(kBaseMs));
        h.rest.history["c"][26] = deleted;
        h.putChat(serverChat("c", "group", 30, {"me", "peer"}, 15, 0));
        h.unacked->stored = {{"c", 20}};
        // A chat stored here but gone from the server's list stays untouched.
        h.putChat(serverChat("old", "dialog", 3, {"me", "x"}, 3, 0));

        awaitTask(h.sync->onConnected());

        const Chat chat = *h.chat("c");
        QCOMPARE(chat.lastReadSeq, qint64(20));
        QCOMPARE(chat.unreadCount, qint64(8));  // 21..30 less mine (25) and the deleted (27)
        QVERIFY(h.chat("old").has_value());
    }

    // The opposite direction of the merge: the stored chat is behind at 2 with 3 unread, the
    // server has 5 read. Both values must come from the server, or messages read on another device
    // would stay unread here.
    void serverReadPositionAheadIsTakenAsItIs() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 5, {"me", "peer"}, 5, 0)};
        h.rest.fillHistory("c", 1, 5, "peer");
        h.putChat(serverChat("c", "group", 5, {"me", "peer"}, 2, 3));
        awaitTask(h.sync->deltaSync());
        QCOMPARE(h.chat("c")->lastReadSeq, qint64(5));
        QCOMPARE(h.chat("c")->unreadCount, qint64(0));
    }

    // The chat list is read by the server before something reaches the store, and written here
    // after it: the list must not take the chat back.
    void fetchedChatNeverMovesTheChatBack_data() {
        QTest::addColumn<QString>(
            "between");  // applied after the list is read: "", "ack", "message"
        QTest::addColumn<bool>("queuedText");  // a text was written before the sync
        QTest::addColumn<qint64>("listSeq");   // the list's lastSeq (its preview is that message)
        QTest::addColumn<qint64>("lastSeq");
        QTest::addColumn<QString>("preview");  // the preview's seq, or "pending"
        QTest::addColumn<qint64>("unread");

        // The list was read when the chat stood at 1, but by the time it is written the
        // acknowledgement has confirmed the own text as 2. Writing the list's row as it is would
        // set lastSeq and preview back to 1. The message is the user's own, so unread stays 0.
        QTest::newRow("acknowledgement while the list travels")
            << "ack" << true << qint64(1) << qint64(2) << "2" << qint64(0);
        // Here the unread count is at stake too: the list says 0, the event has just made it 1,
        // and the later write must not lose that.
        QTest::newRow("message while the list travels")
            << "message" << false << qint64(1) << qint64(2) << "2" << qint64(1);
        // Shows that the protection does not go too far: with nothing newer in the store, the
        // list's lastSeq 3, its preview and its unread count 2 are all taken.
        QTest::newRow("a newer list is taken")
            << "" << false << qint64(3) << qint64(3) << "3" << qint64(2);
        // The list brings nothing beyond the message 1 already known, so the unsent text, written
        // after it, remains what the chat shows.
        QTest::newRow("a queued text stays the preview")
            << "" << true << qint64(1) << qint64(1) << "pending" << qint64(0);
        // Message 2 is new to this store, so the list's preview takes the place of the queued text
        // although that text is still unsent.
        QTest::newRow("a newer list replaces a queued text's preview")
            << "" << true << qint64(2) << qint64(2) << "2" << qint64(1);
    }
    void fetchedChatNeverMovesTheChatBack() {
        QFETCH(QString, between);
        QFETCH(bool, queuedText);
        QFETCH(qint64, listSeq);
        QFETCH(qint64, lastSeq);
        QFETCH(QString, preview);
        QFETCH(qint64, unread);
        SyncHarness h;
        // The state before the sync: the chat and its message 1 are stored and read.
        h.putChat(chatWithPreview(1, 0));
        h.putMessage(serverMessage("c", 1, "peer"));
        h.rest.chats = QJsonArray{chatWithPreview(listSeq, listSeq - 1)};
        h.rest.fillHistory("c", 1, listSeq, "peer");
        // Nothing is connected in this test, so the text stays in the outbox, where the
        // acknowledgement case picks it up.
        if (queuedText) awaitTask(h.sync->sendText("c", "mine"));
        // The hook runs an event in the gap between the server reading the list and the list being
        // written to the store. It holds references to locals of this function, so the sync must
        // be awaited before they go out of scope, as it is below.
        h.rest.whileAnswering = [&](const QString& path) {
            // The history request that follows the list must not apply the event as well.
            if (path != "/chats") return;
            if (between == "ack") {
                // The client id is made inside sendText, so the outbox is the place to learn it.
                const QString clientId = awaitTask(h.store.pendingOutbox()).first().clientMsgId;
                h.event("message_ack", QJsonObject{{"clientMsgId", clientId},
                                                   {"chatId", "c"},
                                                   {"seq", 2},
                                                   {"messageId", "m-c-2"},
                                                   {"createdAt", isoFromMs(kBaseMs + 2000)}});
            } else if (between == "message") {
                h.event("message", QJsonObject{{"message", serverMessage("c", 2, "peer")}});
            }
        };

        awaitTask(h.sync->deltaSync());

        const Chat chat = *h.chat("c");
        QCOMPARE(chat.lastSeq, lastSeq);
        QVERIFY(chat.lastMessage);
        // A negative seq means the preview is the unsent text; its exact value is chosen by the
        // service and is not compared.
        QCOMPARE(chat.lastMessage->seq < 0 ? QStringLiteral("pending")
                                           : QString::number(chat.lastMessage->seq),
                 preview);
        QCOMPARE(chat.unreadCount, unread);
    }

    // A chat without a cursor gets the later of the server's time and the newest updatedAt among
    // the fetched messages. For example, base + 0 against base + 9000 gives base + 9000. With
    // neither present no cursor may be invented.
    void cursorSeeded_data() {
        QTest::addColumn<qint64>("serverNow");     // 0: absent
        QTest::addColumn<qint64>("newestUpdate");  // 0: no message has updatedAt
        QTest::addColumn<qint64>("expected");      // 0: no cursor stored
        QTest::newRow("server time only") << kBaseMs + 5000 << qint64(0) << kBaseMs + 5000;
        QTest::newRow("newer message update wins") << kBaseMs << kBaseMs + 9000 << kBaseMs + 9000;
        QTest::newRow("server time newer") << kBaseMs + 9000 << kBaseMs + 1 << kBaseMs + 9000;
        QTest::newRow("neither: no cursor") << qint64(0) << qint64(0) << qint64(0);
    }
    void cursorSeeded() {
        QFETCH(qint64, serverNow);
        QFETCH(qint64, newestUpdate);
        QFETCH(qint64, expected);
        SyncHarness h;
        h.rest.chats =
            QJsonArray{serverChat("c", "dialog", 3, {"me", "peer"}, 0, 0,
                                  serverNow ? std::optional<qint64>(serverNow) : std::nullopt)};
        h.rest.fillHistory("c", 1, 3, "peer");
        // Index 1 is seq 2, a message in the middle: the newest update has to be looked for in the
        // whole page and not just at its last message.
        if (newestUpdate) h.rest.history["c"][1] = serverMessage("c", 2, "peer", {}, newestUpdate);
        awaitTask(h.sync->deltaSync());
        QCOMPARE(awaitTask(h.store.getUpdateCursor("c")), expected);
        // Seeding makes no request of changes.
        QVERIFY(!h.rest.requestsOf("c").join(' ').contains("updated_after"));
        // With still no cursor a second sync must not ask for changes either. Treating the missing
        // cursor as time 0 would request each change the chat ever had.
        if (expected == 0) {
            awaitTask(h.sync->deltaSync());
            QVERIFY(!h.rest.requestsOf("c").join(' ').contains("updated_after"));
        }
    }

    // One sync makes at most five requests for changes to a chat, so 600 changes at 100 a page
    // need two syncs. The cursor is what lets the second one go on where the first stopped.
    void cursorCatchUpInFiveRounds() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 600, {"me", "peer"})};
        // The update times rise by one millisecond per seq, so the cursor's value names the last
        // change taken: base + 1500 stands for message 500.
        for (qint64 seq = 1; seq <= 600; ++seq) {
            h.rest.history["c"].append(serverMessage(
                "c", seq, "peer", QStringLiteral("new%1").arg(seq), kBaseMs + 1000 + seq));
        }
        // With the history complete up to lastSeq there is no gap to fill, so the requests counted
        // below are all requests for changes.
        storeHistory(h, "c", 1, 600);
        awaitTask(h.store.setUpdateCursor("c", kBaseMs));

        awaitTask(h.sync->deltaSync());
        QStringList rounds = h.rest.requestsOf("c");
        QCOMPARE(rounds.size(), 5);
        QCOMPARE(rounds.first(), QStringLiteral("?updated_after=%1&limit=100").arg(kBaseMs));
        // Five pages of 100 end at message 500, and the cursor must stop there. A cursor moved
        // further, to the server's present time for instance, would lose the changes of 501..600
        // for good.
        QCOMPARE(awaitTask(h.store.getUpdateCursor("c")), kBaseMs + 1000 + 500);
        QCOMPARE(h.message("c", 500)->text, QStringLiteral("new500"));
        QCOMPARE(h.message("c", 501)->text, QStringLiteral("old"));

        // The log gathers over the harness's whole life; clearing it leaves the second sync's
        // requests alone for counting.
        h.rest.log.clear();
        awaitTask(h.sync->deltaSync());
        rounds = h.rest.requestsOf("c");
        QCOMPARE(rounds.size(), 2);  // 100 more (a full page), then an empty page
        QCOMPARE(rounds.first(), QStringLiteral("?updated_after=%1&limit=100").arg(kBaseMs + 1500));
        // The empty last page must leave the cursor at the newest change that was really received,
        // base + 1000 + 600.
        QCOMPARE(awaitTask(h.store.getUpdateCursor("c")), kBaseMs + 1600);
        QCOMPARE(h.message("c", 600)->text, QStringLiteral("new600"));
    }

    // The answer holds one message updated before the cursor and one without an update time.
    // Neither can advance the cursor, so asking again would bring the same page: the sync must
    // stop after one request, and the cursor must not move back to base - 10.
    void staleChangesDoNotMoveTheCursor() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 2, {"me", "peer"})};
        h.rest.history["c"] = {serverMessage("c", 1, "peer", "x", kBaseMs - 10),
                               serverMessage("c", 2, "peer", "y")};
        h.rest.staleUpdates = true;
        storeHistory(h, "c", 1, 2);
        awaitTask(h.store.setUpdateCursor("c", kBaseMs));
        awaitTask(h.sync->deltaSync());
        QCOMPARE(h.rest.requestsOf("c").size(), 1);
        QCOMPARE(awaitTask(h.store.getUpdateCursor("c")), kBaseMs);
    }

    void serverUpdateKeepsReadCountAndSkipsUnknown() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 5, {"me", "peer"})};
        h.rest.fillHistory("c", 1, 5, "peer");
        h.rest.history["c"][4] = serverMessage("c", 5, "peer", "edited", kBaseMs + 10);
        // Seq 99 lies above the chat's lastSeq and was never stored. A change applies to stored
        // messages; adding the row would put a lone message far beyond the history and make later
        // gap filling start from it.
        h.rest.history["c"].append(serverMessage("c", 99, "peer", "unknown", kBaseMs + 20));
        storeHistory(h, "c", 1, 5);
        // The read count is kept locally and does not come with the changed message, so replacing
        // the row whole would reset the 3.
        awaitTask(h.store.applyReadCounts("c", {{5, 3}}));
        awaitTask(h.store.setUpdateCursor("c", kBaseMs));
        awaitTask(h.sync->deltaSync());
        QCOMPARE(h.message("c", 5)->text, QStringLiteral("edited"));
        QCOMPARE(h.message("c", 5)->readCount, qint64(3));
        QVERIFY(!h.message("c", 99).has_value());
    }

    // An edit or a deletion that came by event while the changes were on their way is newer
    // than what they say of the message: it stays. An edit newer than the stored one is taken.
    void changesFetchedBeforeAnEventDoNotUndoIt() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 4, {"me", "peer"})};
        // All four changes carry the update time base + 10. What decides is the stored state:
        // message 1 has no edit yet, 2 gets an edit at base + 20 and 3 a deletion at base + 30
        // before the changes are written.
        h.rest.history["c"] = {serverMessage("c", 1, "peer", "server edit", kBaseMs + 10),
                               serverMessage("c", 2, "peer", "before the edit", kBaseMs + 10),
                               serverMessage("c", 3, "peer", "before the deletion", kBaseMs + 10),
                               serverMessage("c", 4, "peer", "t4", kBaseMs + 10)};
        // Marks the server's text of message 1 as a real edit; the stored row has no edit time, so
        // this one is newer and is taken.
        h.rest.history["c"][0].insert("editedAt", isoFromMs(kBaseMs + 10));
        storeHistory(h, "c", 1, 4);
        awaitTask(h.store.setUpdateCursor("c", kBaseMs));
        // The events are applied before the sync starts, which leaves the store in the same state
        // as events arriving while the request is under way.
        h.event("message_edited", QJsonObject{{"chatId", "c"},
                                              {"seq", 2},
                                              {"content", QJsonObject{{"text", "edited"}}},
                                              {"editedAt", isoFromMs(kBaseMs + 20)}});
        h.event("message_deleted",
                QJsonObject{{"chatId", "c"}, {"seq", 3}, {"deletedAt", isoFromMs(kBaseMs + 30)}});
        awaitTask(h.sync->deltaSync());
        QCOMPARE(h.message("c", 1)->text, QStringLiteral("server edit"));
        QCOMPARE(h.message("c", 2)->text, QStringLiteral("edited"));
        QVERIFY(h.message("c", 3)->deletedAt.has_value());
        // A deleted message has no text, and the older change must not bring "before the deletion"
        // back.
        QCOMPARE(h.message("c", 3)->text, QString());
    }

    // Without the list there is nothing to sync, so this failure reaches the caller as an
    // exception. The failure of a single chat's history, tested next, does not.
    void failedChatListWritesNothing() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 5, {"me", "peer"})};
        h.rest.failures["/chats"] = 1;
        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(h.sync->deltaSync()));
        QVERIFY(awaitTask(h.store.getChats()).isEmpty());
    }

    void failedChatHistoryDoesNotStopTheOthers() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("a", "group", 5, {"me", "peer"}, 0, 5),
                                  serverChat("b", "group", 3, {"me", "peer"}, 1, 2)};
        h.rest.fillHistory("a", 1, 5, "peer");
        h.rest.fillHistory("b", 1, 3, "peer");
        h.rest.failures["/chats/a/messages"] = 1;
        // The server has "b" read up to 1 with 2 unread. The queued position 3 covers the whole
        // chat, which turns the count into 0 once the messages are there to be counted.
        h.unacked->stored = {{"b", 3}};
        awaitTask(h.sync->onConnected());
        QVERIFY(confirmedSeqs(h, "a").isEmpty());
        QCOMPARE(confirmedSeqs(h, "b").size(), 3);
        QCOMPARE(h.chat("b")->unreadCount, qint64(0));  // recounted after its history came
        // The row from the chat list is kept although the messages could not be fetched, so the
        // chat still appears.
        QVERIFY(h.chat("a").has_value());
    }

    // Each chat's history waits on the server: several chats are fetched at once, never more
    // than the settings allow.
    void chatsFetchedAtOnce_data() {
        QTest::addColumn<int>("inFlight");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("three") << 3;
        QTest::newRow("six") << 6;
    }
    void chatsFetchedAtOnce() {
        QFETCH(int, inFlight);
        SyncSettings settings;
        settings.chatsInFlight = inFlight;
        SyncHarness h(QStringLiteral("me"), settings);
        for (int i = 0; i < 12; ++i) {
            const QString id = QStringLiteral("c%1").arg(i);
            h.rest.chats.append(serverChat(id, "group", 3, {"me", "peer"}));
            h.rest.fillHistory(id, 1, 3, "peer");
        }
        // Holding each answer back makes the requests overlap for certain; with immediate answers
        // one could be over before the next began, and the peak would say nothing.
        h.rest.historyDelayMs = 60;
        awaitTask(h.sync->deltaSync());
        // An exact match checks both sides: the limit is not exceeded, and it is really used.
        // Twelve chats are enough to fill even six places twice.
        QCOMPARE(h.rest.mostHistoryRequestsAtOnce(), inFlight);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(confirmedSeqs(h, QStringLiteral("c%1").arg(i)).size(), 3);
    }

    // While other chats run beside it, a chat's cursor is stored only after its messages; a
    // chat whose page could not be stored keeps its cursor where it was.
    void cursorFollowsTheChatsOwnMessages() {
        SyncHarness h;
        QStringList ids;
        for (int i = 0; i < 8; ++i) {
            const QString id = QStringLiteral("c%1").arg(i);
            ids << id;
            // Each chat has a server time of its own, base + i, so a cursor stored under the wrong
            // chat would show.
            h.rest.chats.append(serverChat(id, "group", 3, {"me", "peer"}, 0, 0, kBaseMs + i));
            h.rest.fillHistory(id, 1, 3, "peer");
        }
        h.rest.historyDelayMs = 30;
        // The store refuses the messages of "c2". If its cursor were stored all the same, the next
        // sync would start after changes that never arrived.
        h.store.failingPagesOf = {QStringLiteral("c2")};
        // "c5" already has a cursor, so it takes the other path and asks for changes; the others
        // have theirs seeded.
        awaitTask(h.store.setUpdateCursor("c5", kBaseMs - 100));
        h.rest.history["c5"][2] = serverMessage("c5", 3, "peer", "changed", kBaseMs + 50);
        // The checks below look for the first entry of each kind, so writes made while setting up
        // must not be in the log.
        h.store.writes.clear();

        awaitTask(h.sync->deltaSync());

        for (const QString& id : ids) {
            const qsizetype messages = h.store.writes.indexOf("messages " + id);
            const qsizetype cursor = h.store.writes.indexOf("cursor " + id);
            if (id == QLatin1String("c2")) {
                QCOMPARE(messages, -1);
                QCOMPARE(cursor, -1);
                QCOMPARE(awaitTask(h.store.getUpdateCursor(id)), 0);
                continue;
            }
            QVERIFY2(messages >= 0 && cursor > messages, qPrintable(h.store.writes.join(", ")));
        }
        QCOMPARE(awaitTask(h.store.getUpdateCursor("c0")), kBaseMs);
        // The changed message's time, base + 50, is later than the chat's server time, base + 5.
        QCOMPARE(awaitTask(h.store.getUpdateCursor("c5")), kBaseMs + 50);
        QCOMPARE(h.message("c5", 3)->text, QStringLiteral("changed"));
        // Chats ran beside each other: another chat's page came between a chat's page and its
        // cursor.
        bool interleaved = false;
        for (const QString& id : ids) {
            const qsizetype messages = h.store.writes.indexOf("messages " + id);
            const qsizetype cursor = h.store.writes.indexOf("cursor " + id);
            // For "c2" both indexes are -1, and the guard on messages keeps it out of the search.
            // For the other chats, an entry of messages found between the two indexes must belong
            // to another chat or to a further page.
            for (qsizetype i = messages + 1; messages >= 0 && i < cursor; ++i) {
                interleaved = interleaved || h.store.writes[i].startsWith("messages ");
            }
        }
        QVERIFY2(interleaved, qPrintable(h.store.writes.join(", ")));
    }

    // A reconnect while the list is still awaited must not start a second sync beside the first,
    // since both would write the same chats.
    void secondConnectionSkipsRunningDeltaSync() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 1, {"me", "peer"})};
        h.rest.fillHistory("c", 1, 1, "peer");
        h.rest.chatsDelayMs = 150;
        // The call returns a task at its first wait, with the list still 150 ms away. The running
        // flag has to be set before that wait, or the second connection would slip past it.
        auto first = h.sync->onConnected();
        QVERIFY(h.sync->isDeltaSyncRunning());
        awaitTask(h.sync->onConnected());  // returns without waiting for the running sync
        QVERIFY(h.sync->isDeltaSyncRunning());
        // The task can be moved but not copied, and awaiting it to its end lets the flag be
        // checked afterwards.
        awaitTask(std::move(first));
        QCOMPARE(h.rest.log.count("GET /chats"), 1);
        QVERIFY(!h.sync->isDeltaSyncRunning());
    }

    void loadOlder_data() {
        QTest::addColumn<qint64>("localFrom");  // stored history localFrom..localFrom+9 (0: none)
        QTest::addColumn<qint64>("serverTo");
        QTest::addColumn<bool>("more");
        QTest::addColumn<QStringList>("requests");
        // With no stored message there is no seq to page back from, so the answer is false without
        // a request even though the server holds 50 messages.
        QTest::newRow("nothing stored") << qint64(0) << qint64(50) << false << QStringList{};
        QTest::newRow("history starts at 1") << qint64(1) << qint64(50) << false << QStringList{};
        // Stored is 101..110 and the page brings 1..100. A full page is taken as a sign of more,
        // although here it happens to reach the start; the next call would find history starting
        // at 1 and answer false without asking.
        QTest::newRow("full page")
            << qint64(101) << qint64(110) << true << QStringList{"?before_seq=101&limit=100"};
        // One message fewer, 1..99, is already short of the limit and means the start has been
        // reached.
        QTest::newRow("page of 99")
            << qint64(100) << qint64(109) << false << QStringList{"?before_seq=100&limit=100"};
    }
    void loadOlder() {
        QFETCH(qint64, localFrom);
        QFETCH(qint64, serverTo);
        QFETCH(bool, more);
        QFETCH(QStringList, requests);
        SyncHarness h;
        h.rest.fillHistory("c", 1, serverTo, "peer");
        if (localFrom > 0) storeHistory(h, "c", localFrom, localFrom + 9);
        QCOMPARE(awaitTask(h.sync->loadOlderMessages("c")), more);
        QCOMPARE(h.rest.requestsOf("c"), requests);
        if (!requests.isEmpty()) QCOMPARE(confirmedSeqs(h, "c").first(), qint64(1));
    }

    // The caller learns of the failure through the exception; a plain false would be read as the
    // start of the history. ensureMessageLoaded differs here and answers false when its request
    // fails.
    void loadOlderPassesFailures() {
        SyncHarness h;
        storeHistory(h, "c", 50, 51);
        h.rest.failures["/chats/c/messages"] = 1;
        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(h.sync->loadOlderMessages("c")));
    }

    void ensureLoaded_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("serverTo");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("requestCount");
        QTest::newRow("already stored") << true << qint64(100) << false << true << 0;
        QTest::newRow("fetched") << false << qint64(100) << false << true << 1;
        // The request succeeds and brings 1..10, but message 40 is not among them. The answer
        // depends on whether the message is there, not on whether the request went well.
        QTest::newRow("server lacks it") << false << qint64(10) << false << false << 1;
        QTest::newRow("request fails") << false << qint64(100) << true << false << 1;
    }
    void ensureLoaded() {
        QFETCH(bool, stored);
        QFETCH(qint64, serverTo);
        QFETCH(bool, failing);
        QFETCH(bool, found);
        QFETCH(int, requestCount);
        SyncHarness h;
        h.rest.fillHistory("c", 1, serverTo, "peer");
        // Just the one message is stored, so its presence is enough to do without a request.
        if (stored) storeHistory(h, "c", 40, 40);
        if (failing) h.rest.failures["/chats/c/messages"] = 1;
        QCOMPARE(awaitTask(h.sync->ensureMessageLoaded("c", 40)), found);
        QCOMPARE(h.rest.requestsOf("c").size(), requestCount);
        if (requestCount && !failing) {
            // The bound is the wanted seq plus one, so that message 40 itself is the newest of the
            // page and not left out.
            QCOMPARE(h.rest.requestsOf("c").first(), QStringLiteral("?before_seq=41&limit=50"));
        }
        // The whole page is kept, not just the message asked for: before 41 with limit 50 gives
        // 1..40.
        if (found && !stored) QCOMPARE(confirmedSeqs(h, "c").size(), 40);
    }
};

QTEST_GUILESS_MAIN(TestSyncDelta)
#include "test_sync_delta.moc"
