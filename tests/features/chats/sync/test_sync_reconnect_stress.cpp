// The outbox against the stand-in server while its sockets keep being closed: every message
// written reaches the server exactly once, in the order written per chat, and every local copy
// ends confirmed.
#include "sync_client.h"

#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::SyncClient;

// Writes 300 texts in turn to five groups while every tenth one is followed by the server closing
// all sockets, so sends, replies and reconnections overlap. It then waits for the local store to
// settle, and only after that compares the server's history with the written sequence and with the
// local copies. The groups exist before the sync starts, and writing waits until the local store
// holds them.
class TestSyncReconnectStress : public QObject {
    Q_OBJECT
private slots:
    void everyMessageOnceInOrderAcrossClosedSockets() {
        server::StandInServer server;
        QVERIFY(server.start());
        SyncClient me(server, QStringLiteral("ann"));
        SyncClient peer(server, QStringLiteral("bob"));
        QStringList chatIds;
        for (int i = 0; i < 5; ++i) {
            chatIds << awaitTask(me.chats->createGroup({peer.account.id},
                                                       QStringLiteral("Room %1").arg(i)))
                           .id;
        }
        me.makeSync(false);
        QTRY_COMPARE(toString(me.ws->state()), toString(WsState::connected));
        QTRY_COMPARE(awaitTask(me.store->getChats()).size(), 5);

        const int total = 300;
        const int closes = 30;
        int closed = 0;
        for (int i = 0; i < total; ++i) {
            awaitTask(me.sync->sendText(chatIds[i % 5], QStringLiteral("m%1").arg(i)));
            // With 300 messages and 30 closes the step is 10, so sockets close after m9, m19 and
            // so on up to m299. The last close follows the last message, so the tail of the outbox
            // can need a new connection.
            if (i % (total / closes) == total / closes - 1) {
                server.faults().closeAllSockets();
                ++closed;
            }
            if (i % 7 == 0) QTest::qWait(0);  // let replies and reconnections interleave
        }
        QCOMPARE(closed, closes);

        // Everything confirmed locally, the outbox empty.
        const auto settled = [&] {
            if (!awaitTask(me.store->pendingOutbox()).isEmpty()) return false;
            for (const QString& id : chatIds) {
                for (const Message& m : awaitTask(me.store->getMessages(id))) {
                    // An own message has a negative seq until the server's number replaces it.
                    if (m.senderId == me.account.id && m.seq < 0) return false;
                }
            }
            return true;
        };
        QTRY_COMPARE_WITH_TIMEOUT(toString(me.ws->state()), toString(WsState::connected), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(settled(), "messages still pending", 60000);

        for (int c = 0; c < 5; ++c) {
            QStringList onServer;
            for (const Message& m : me.serverMessages(chatIds[c])) {
                if (m.kind == MessageKind::text) onServer << m.text;
            }
            QStringList expected;
            // Chat c received every fifth text: for c = 2 that is m2, m7 up to m297, 60 in all.
            // Comparing whole lists catches a lost, doubled or swapped message at once.
            for (int i = c; i < total; i += 5) expected << QStringLiteral("m%1").arg(i);
            QCOMPARE(onServer, expected);
            int confirmed = 0;
            for (const Message& m : awaitTask(me.store->getMessages(chatIds[c]))) {
                if (m.kind != MessageKind::text) continue;
                QVERIFY(m.seq > 0);
                QCOMPARE(m.status, MessageStatus::sent);
                ++confirmed;
            }
            QCOMPARE(confirmed, expected.size());
        }
        awaitTask(me.sync->dispose());
    }
};

QTEST_MAIN(TestSyncReconnectStress)
#include "test_sync_reconnect_stress.moc"
