// Bursts of events from the stand-in server into the persistent store: nothing counted twice or
// lost, and each chat's events applied in the order they came.
#include "core/async/start_detached.h"
#include "sync_client.h"
#include "wait_connected.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::SyncClient;

namespace {

// A second account that only talks over its own socket, as another device would.
struct Sender {
    // There is no store or synchronisation service behind this socket, so the only store the tests
    // look at is Ann's.
    std::unique_ptr<WsClient> ws;

    Sender(server::StandInServer& server, const server::TestAccount& account) {
        QUrl base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        WsSettings settings;
        settings.initialBackoff = std::chrono::milliseconds(5);
        // Far above the 30 seconds the test allows a burst, so a slow reply ends the test's own
        // wait before a send times out.
        settings.sendMessageTimeout = std::chrono::milliseconds(120000);
        settings.requestTimeout = std::chrono::milliseconds(120000);
        const QString token = account.accessToken;
        ws = std::make_unique<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, settings);
        // Returns before the socket is up; callers wait for connected() before sending.
        ws->start();
    }

    bool connected() const { return ws->state() == WsState::connected; }
};

// The strings are taken by value because the coroutine runs on after startDetached() returns; `ws`
// and `replies` are plain pointers and must outlive it. The counter moves once the reply is in, so
// a send that throws leaves it short and the caller's wait runs out.
QCoro::Task<> sendCounted(WsClient* ws, QString chatId, QString text, int* replies) {
    co_await ws->sendMessage(chatId, WsClient::newId(), text);
    ++*replies;
}

// Does not wait for the send itself: it relies on being started after it on the same socket, and
// on the caller knowing the seq the message will get. Any value besides "edit" and "delete" sets a
// reaction.
QCoro::Task<> editAfterSend(WsClient* ws, QString chatId, qint64 seq, QString change) {
    if (change == QLatin1String("edit")) {
        co_await ws->editMessage(chatId, seq, QStringLiteral("edited"));
    } else if (change == QLatin1String("delete")) {
        co_await ws->deleteMessage(chatId, seq);
    } else {
        co_await ws->setReaction(chatId, seq, QStringLiteral("👍"));
    }
}

// Ann, synchronised and idle, in a dialog with Bob on the stand-in server; her store is a file.
struct SyncedDialog {
    // Members are destroyed in reverse order, so the clients go before the server, and the
    // database is closed before its directory is removed.
    QTemporaryDir dir;
    server::StandInServer server;
    std::unique_ptr<SyncClient> me;
    std::unique_ptr<SyncClient> peer;
    QString chatId;

    // Reports failure by its result, since a QVERIFY here would not stop the calling test; callers
    // wrap it in their own.
    bool open() {
        if (!server.start()) return false;
        me = std::make_unique<SyncClient>(server, QStringLiteral("ann"),
                                          test::sqliteAt(dir.filePath("ann.sqlite")));
        peer = std::make_unique<SyncClient>(server, QStringLiteral("bob"));
        // The dialog exists before the service starts, so the first synchronisation can bring it
        // into the store.
        chatId = awaitTask(me->chats->createDialog(peer->account.id)).id;
        me->makeSync(false);
        // The order matters: connected, then the chat stored, then no delta sync running. After
        // that the chat's counters are a steady base for the tests to count from.
        return test::waitConnected(*me->ws) &&
               QTest::qWaitFor([&] { return awaitTask(me->store->getChat(chatId)).has_value(); }) &&
               QTest::qWaitFor([&] { return !me->sync->isDeltaSyncRunning(); });
    }
};

}  // namespace

class TestSyncIncomingBurst : public QObject {
    Q_OBJECT
private slots:
    void tenThousandMessagesInBurstsAreCountedExactlyAndStoredOnceInOrder() {
        SyncedDialog dialog;
        QVERIFY(dialog.open());
        server::StandInServer& server = dialog.server;
        SyncClient& me = *dialog.me;
        SyncClient& peer = *dialog.peer;
        const QString chatId = dialog.chatId;
        // Expectations are built on these values and not on zero, so whatever the dialog already
        // holds does not matter.
        const Chat before = *awaitTask(me.store->getChat(chatId));

        Sender bob(server, peer.account);
        QTRY_VERIFY(bob.connected());
        const int total = 10000;
        const int burst = 500;
        int replies = 0;
        // The inner loop advances `sent`, which gives 20 rounds of 500.
        for (int sent = 0; sent < total;) {
            for (int i = 0; i < burst; ++i, ++sent) {
                startDetached(
                    sendCounted(bob.ws.get(), chatId, QStringLiteral("b%1").arg(sent), &replies));
            }
            // `replies` runs on across bursts, so the second round waits for 1000. This wait also
            // runs the event loop that the sends need, and keeps at most 500 of them unanswered.
            QTRY_COMPARE_WITH_TIMEOUT(replies, sent, 30000);
        }

        const auto unread = [&] { return awaitTask(me.store->getChat(chatId))->unreadCount; };
        // Waits for "at least" so that a count that overshoots ends the wait too and is caught by
        // the exact comparison below.
        QTRY_VERIFY2_WITH_TIMEOUT(unread() >= before.unreadCount + total,
                                  qPrintable(QStringLiteral("unread %1").arg(unread())), 60000);
        QTest::qWait(50);  // nothing more may arrive
        const Chat after = *awaitTask(me.store->getChat(chatId));
        QCOMPARE(after.unreadCount, before.unreadCount + total);
        // Together with the unread count this shows that each message took exactly one seq.
        QCOMPARE(after.lastSeq, before.lastSeq + total);
        QVERIFY(after.lastMessage);
        QCOMPARE(after.lastMessage->seq, before.lastSeq + total);
        QCOMPARE(after.lastMessage->text, QStringLiteral("b%1").arg(total - 1));

        // Every message once, at the seq the server gave it, with nothing in between.
        QList<qint64> seqs;
        QStringList texts;
        for (const Message& m : awaitTask(me.store->getMessages(chatId))) {
            // Leaves out anything Bob did not send.
            if (m.senderId != peer.account.id) continue;
            seqs << m.seq;
            texts << m.text;
        }
        // Checked before the loop, which indexes seqs up to total - 1.
        QCOMPARE(seqs.size(), total);
        QStringList expected;
        for (int i = 0; i < total; ++i) {
            expected << QStringLiteral("b%1").arg(i);
            // The first is expected at before.lastSeq + 1 and the last at before.lastSeq + 10000,
            // so a gap, a repeat or a swap shows at its index.
            QCOMPARE(seqs[i], before.lastSeq + 1 + i);
        }
        // The seqs alone would not notice two texts that had changed places.
        QCOMPARE(texts, expected);
        // Stops the service while the dialog, its store and its server are still there.
        awaitTask(me.sync->dispose());
    }

    // Each row name is also the value that editAfterSend() and `changed` branch on, so a new kind
    // needs a case in both.
    void aMessageFollowedAtOnceByItsChangeEndsChanged_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("edit") << "edit";
        QTest::newRow("delete") << "delete";
        QTest::newRow("reaction") << "reaction";
    }
    void aMessageFollowedAtOnceByItsChangeEndsChanged() {
        QFETCH(QString, change);
        SyncedDialog dialog;
        QVERIFY(dialog.open());
        server::StandInServer& server = dialog.server;
        SyncClient& me = *dialog.me;
        SyncClient& peer = *dialog.peer;
        const QString chatId = dialog.chatId;
        // The seq is predicted, because the change is sent before the reply that would tell it.
        // That works as nobody else writes to this dialog: with lastSeq 4 the message gets 5.
        const qint64 next = awaitTask(me.store->getChat(chatId))->lastSeq + 1;

        Sender bob(server, peer.account);
        QTRY_VERIFY(bob.connected());
        // Both frames leave in one go: the change reaches the client right behind the message.
        int replies = 0;
        startDetached(sendCounted(bob.ws.get(), chatId, QStringLiteral("hello"), &replies));
        startDetached(editAfterSend(bob.ws.get(), chatId, next, change));
        // Waits for the message's reply alone; whether the change arrived is read from Ann's store
        // below.
        QTRY_COMPARE(replies, 1);

        const auto stored = [&] { return awaitTask(me.store->findBySeq(chatId, next)); };
        const auto changed = [&] {
            // Empty until the message has been stored, so the poll simply goes on.
            const auto m = stored();
            if (!m) return false;
            if (change == QLatin1String("edit")) return m->text == QLatin1String("edited");
            // A deleted message stays in the store under its seq and is marked by its deletion
            // time.
            if (change == QLatin1String("delete")) return m->deletedAt.has_value();
            return !m->reactions.isEmpty();
        };
        QTRY_VERIFY2(changed(), qPrintable(change + " lost"));
        // One for each of the three rows: the change is not counted as a second message, and a
        // deletion does not take the first one back.
        QCOMPARE(awaitTask(me.store->getChat(chatId))->unreadCount, 1);
        awaitTask(me.sync->dispose());
    }
};

QTEST_MAIN(TestSyncIncomingBurst)
#include "test_sync_incoming_burst.moc"
