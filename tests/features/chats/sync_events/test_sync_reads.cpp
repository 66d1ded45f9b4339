// Read positions with their offline queue, the stored queue's format and owner, and presence.
#include "sync_harness.h"

#include "fake_preferences.h"
#include "features/chats/data/sync_unacked_reads_store.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Stores a group chat of 50 messages, all from the peer except 45, which is mine. The unread count
// passed in is plain subtraction, so it still includes 45: readSeq 10 gives 40. A later count of 9
// after reading up to 40 therefore shows that my own message was left out, since 50 - 40 would
// give 10.
void seedChat(SyncHarness& h, qint64 readSeq) {
    h.putChat(serverChat("c", "group", 50, {"me", "peer"}, readSeq, 50 - readSeq));
    QList<Message> list;
    for (qint64 seq = 1; seq <= 50; ++seq) {
        list << Message::fromServer(fromQJson(serverMessage("c", seq, seq == 45 ? "me" : "peer")));
    }
    awaitTask(h.store.upsertMessages(list));
}

}  // namespace

// No state passes between tests: each builds its own harness or preferences, so the slots can run
// alone or in any order.
class TestSyncReads : public QObject {
    Q_OBJECT
private slots:
    void offlineReadsAreQueuedAndFlushedOnConnection() {
        SyncHarness h;
        seedChat(h, 10);
        // The harness has not been connected yet, so the position can only be applied to the local
        // chat and put in the queue.
        awaitTask(h.sync->markRead("c", 40));
        QCOMPARE(h.chat("c")->lastReadSeq, qint64(40));
        QCOMPARE(h.chat("c")->unreadCount, qint64(9));  // 41..50 less my own 45
        QCOMPARE(h.unacked->stored, (UnackedReads{{"c", 40}}));

        // Read positions only move forward. A call with 35 after 40 must lower neither the chat's
        // position nor the queued one.
        awaitTask(h.sync->markRead("c", 35));
        QCOMPARE(h.chat("c")->lastReadSeq, qint64(40));
        QCOMPARE(h.unacked->stored, (UnackedReads{{"c", 40}}));

        // Read further on another device meanwhile: the flush sends the higher position.
        h.event("read", QJsonObject{{"chatId", "c"}, {"userId", "me"}, {"seq", 44}});
        // Connecting is what triggers the flush. By now the queue holds 40 and the chat stands at
        // 44 from the event, so the position sent has to be the larger of the two.
        QVERIFY(h.startConnected());
        QTRY_VERIFY_WITH_TIMEOUT(h.unacked->stored.isEmpty(), 2500);
        const QList<QJsonObject> sent = h.peer.framesOfType("mark_read");
        // One frame is expected for the chat, not one for 40 and another for 44. On failure the
        // message lists everything the peer received.
        QVERIFY2(sent.size() == 1, qPrintable(h.peer.texts.join('\n')));
        QCOMPARE(sent.first()["payload"].toObject(), (QJsonObject{{"chatId", "c"}, {"seq", 44}}));
        QVERIFY(h.sync->unackedReads().isEmpty());
    }

    void deltaSyncKeepsQueuedPositionOverServer() {
        SyncHarness h;
        // The server lags behind the local read: position 30 with 20 unread, against the 40 queued
        // below. Taking over either server value during the sync would undo a read that has not
        // been delivered yet.
        h.rest.chats = QJsonArray{serverChat("c", "group", 50, {"me", "peer"}, 30, 20)};
        h.rest.fillHistory("c", 1, 50, "peer");
        seedChat(h, 10);
        awaitTask(h.sync->markRead("c", 40));
        awaitTask(h.sync->deltaSync());
        QCOMPARE(h.chat("c")->lastReadSeq, qint64(40));
        QCOMPARE(h.chat("c")->unreadCount, qint64(9));  // 41..50 less my own 45
    }

    void acknowledgedLowerReadKeepsHigherQueued() {
        SyncHarness h;
        seedChat(h, 10);
        QVERIFY(h.startConnected());
        // The peer now leaves mark_read unanswered, so the call below ends without an
        // acknowledgement and its position must stay queued.
        h.mode["mark_read"] = "drop";
        awaitTask(h.sync->markRead("c", 60));  // times out: queued
        QCOMPARE(h.sync->unackedReads(), (UnackedReads{{"c", 60}}));
        h.mode.remove("mark_read");
        // An acknowledgement settles only positions up to its own. Clearing the chat's entry on
        // any reply would lose 60 here.
        awaitTask(h.sync->markRead("c", 50));  // acknowledged, but 60 has not reached the server
        QCOMPARE(h.sync->unackedReads(), (UnackedReads{{"c", 60}}));
        // Repeating a position that is already queued must still send it, and its acknowledgement
        // empties the queue.
        awaitTask(h.sync->markRead("c", 60));
        QVERIFY(h.sync->unackedReads().isEmpty());
        // The persisted copy is polled because it may be updated later than the queue in memory.
        QTRY_VERIFY_WITH_TIMEOUT(h.unacked->stored.isEmpty(), 2500);
    }

    void storedQueueFormat_data() {
        QTest::addColumn<QVariant>("stored");  // the preference's value (invalid: absent)
        QTest::addColumn<QString>("owner");    // the stored owner
        QTest::addColumn<QString>("loaded");   // "chat:seq ..." loaded for user "me"
        QTest::addColumn<bool>("keptAfterLoad");
        QTest::newRow("absent") << QVariant() << "me"
                                << "" << false;
        QTest::newRow("empty text") << QVariant("") << "me"
                                    << "" << true;
        // Text that cannot be parsed loads as an empty queue but stays in the preferences. In this
        // table only an owner mismatch removes a stored value.
        QTest::newRow("not JSON") << QVariant("{nope") << "me"
                                  << "" << true;
        QTest::newRow("not an object") << QVariant("[1]") << "me"
                                       << "" << true;
        QTest::newRow("integers") << QVariant(R"({"c":40,"d":7})") << "me"
                                  << "c:40 d:7" << true;
        // Fractions are cut, not rounded: 12.9 becomes 12, because 13 would mark a message as read
        // that the stored position had not reached.
        QTest::newRow("real truncated") << QVariant(R"({"c":12.9})") << "me"
                                        << "c:12" << true;
        // A number written as text is not converted, and one bad entry does not discard the
        // others: "c" is skipped while "d" still loads.
        QTest::newRow("text value skipped") << QVariant(R"({"c":"12","d":3})") << "me"
                                            << "d:3" << true;
        QTest::newRow("another account's queue is dropped") << QVariant(R"({"c":40})") << "someone"
                                                            << "" << false;
        QTest::newRow("a queue without owner is dropped") << QVariant(R"({"c":40})") << ""
                                                          << "" << false;
    }
    void storedQueueFormat() {
        QFETCH(QVariant, stored);
        QFETCH(QString, owner);
        QFETCH(QString, loaded);
        QFETCH(bool, keptAfterLoad);
        FakePreferences prefs;
        // An invalid QVariant means the key is missing, while an empty string is a valid value and
        // is inserted. This keeps the first two rows distinct.
        if (stored.isValid()) prefs.values.insert("unacked_reads_v1", stored);
        if (!owner.isEmpty()) prefs.values.insert("unacked_reads_owner", owner);
        PrefsUnackedReadsStore store([&prefs] { return &prefs; }, "me");
        const UnackedReads reads = awaitTask(store.load());
        QStringList parts;
        for (auto it = reads.cbegin(); it != reads.cend(); ++it)
            parts << it.key() + ":" + QString::number(it.value());
        QCOMPARE(parts.join(' '), loaded);
        // Loading can also delete, so the key is checked afterwards and not just the returned
        // queue.
        QCOMPARE(prefs.values.contains("unacked_reads_v1"), keptAfterLoad);
    }

    void storedQueueSaveAndFailures() {
        FakePreferences prefs;
        PrefsUnackedReadsStore store([&prefs] { return &prefs; }, "me");
        awaitTask(store.save({{"c", 40}, {"d", 5}}));
        // The exact text is compared, so key order and the absence of spaces are part of the
        // stored format.
        QCOMPARE(prefs.values.value("unacked_reads_v1").toString(),
                 QStringLiteral(R"({"c":40,"d":5})"));
        QCOMPARE(prefs.values.value("unacked_reads_owner").toString(), QStringLiteral("me"));
        QCOMPARE(awaitTask(store.load()), (UnackedReads{{"c", 40}, {"d", 5}}));
        // Another account signing in on this machine sees nothing of it.
        PrefsUnackedReadsStore other([&prefs] { return &prefs; }, "other");
        QVERIFY(awaitTask(other.load()).isEmpty());
        awaitTask(store.save({}));
        QVERIFY(!prefs.values.contains("unacked_reads_v1"));
        // When the preferences fail, saving and loading must still complete, and loading falls
        // back to an empty queue.
        prefs.failing = true;
        awaitTask(store.save({{"c", 1}}));  // ignored
        QVERIFY(awaitTask(store.load()).isEmpty());
    }

    // Only the other members of dialogs are asked about. u1 appears in two dialogs but is
    // requested once, d2 lists me last so the peer cannot be found by position, "saved" has no
    // peer, and the group and channel members are left out.
    void presenceOfDialogPeers() {
        SyncHarness h;
        h.putChat(serverChat("d1", "dialog", 0, {"me", "u1"}));
        h.putChat(serverChat("d2", "dialog", 0, {"u2", "me"}));
        h.putChat(serverChat("d3", "dialog", 0, {"me", "u1"}));
        h.putChat(serverChat("saved", "dialog", 0, {"me"}));
        h.putChat(serverChat("g", "group", 0, {"me", "u9"}));
        h.putChat(serverChat("ch", "channel", 0, {"me", "u8"}));
        QSignalSpy maps(h.sync.get(), &SyncService::presenceChanged);
        QVERIFY(h.startConnected());
        QTRY_COMPARE_WITH_TIMEOUT(h.sync->presence().size(), 2, 2500);
        const QList<QJsonObject> asked = h.peer.framesOfType("get_presence");
        QCOMPARE(asked.size(), 1);
        QStringList ids;
        for (const QJsonValue& id : asked.first()["payload"].toObject()["userIds"].toArray())
            ids << id.toString();
        // The order of the requested ids is not part of the contract, so they are sorted before
        // comparing.
        ids.sort();
        QCOMPARE(ids, (QStringList{"u1", "u2"}));
        QVERIFY(h.sync->presence().value("u1").online);
        QCOMPARE(maps.size(), 2);

        // An event may name anyone the user shares a chat with (here a group's member).
        h.event("presence", QJsonObject{{"userId", "u9"},
                                        {"online", false},
                                        {"lastSeenAt", "2026-01-02T00:00:00.000Z"}});
        QCOMPARE(maps.size(), 3);
        QVERIFY(h.sync->presence().contains("u9"));
        QVERIFY(h.sync->presence().value("u9").lastSeenAt.has_value());
        h.event("presence", QJsonObject{{"online", true}});  // no user: ignored
        QCOMPARE(maps.size(), 3);
    }

    // Without a connection no one is known to be online: whoever was shows as last seen when
    // the connection was lost; the next connection asks again.
    void presenceAfterTheConnectionIsLost() {
        SyncHarness h;
        h.putChat(serverChat("d1", "dialog", 0, {"me", "u1"}));
        QVERIFY(h.startConnected());
        QTRY_VERIFY_WITH_TIMEOUT(h.sync->presence().value("u1").online, 2500);
        // Taken just before the close, this is the lower bound for the last-seen time, which must
        // come from the moment of the loss.
        const DateTime before = DateTime::now();
        h.peer.socket()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!h.sync->presence().value("u1").online, 2500);
        const std::optional<DateTime> seen = h.sync->presence().value("u1").lastSeenAt;
        QVERIFY(seen && *seen >= before);
        // The total of 2 is one request per connection. Nothing here asks for a reconnect, so the
        // longer wait also covers the client connecting again by itself.
        QTRY_COMPARE_WITH_TIMEOUT(h.peer.framesOfType("get_presence").size(), 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(h.sync->presence().value("u1").online, 2500);
    }

    void noDialogsNoPresenceRequest() {
        SyncHarness h;
        h.putChat(serverChat("saved", "dialog", 0, {"me"}));
        h.putChat(serverChat("g", "group", 0, {"me", "u9"}));
        QVERIFY(h.startConnected());
        // Even an explicit refresh must send nothing when there is no one to ask about. Awaiting
        // it gives a request the chance to go out before the check.
        awaitTask(h.sync->refreshPresence());
        QVERIFY(h.peer.framesOfType("get_presence").isEmpty());
    }

    void nothingPublishedAfterDispose() {
        SyncHarness h;
        QSignalSpy maps(h.sync.get(), &SyncService::presenceChanged);
        QSignalSpy notices(h.sync.get(), &SyncService::newForeignMessage);
        h.putChat(serverChat("c", "group", 1, {"me", "peer"}));
        // Both spies are attached before this point, so a signal emitted during or after disposal
        // would be counted. The message event must also leave the store unchanged.
        awaitTask(h.sync->dispose());
        h.event("presence", QJsonObject{{"userId", "u7"}, {"online", true}});
        h.event("message", QJsonObject{{"message", serverMessage("c", 2, "peer")}});
        QCOMPARE(maps.size(), 0);
        QCOMPARE(notices.size(), 0);
        QVERIFY(!h.message("c", 2));
    }
};

// The guiless main provides a QCoreApplication, whose event loop the timers and sockets need,
// without requiring a display.
QTEST_GUILESS_MAIN(TestSyncReads)
#include "test_sync_reads.moc"
