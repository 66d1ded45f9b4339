/*
 * Checks the in-memory LocalStore in two passes: first the contract shared by LocalStore
 * implementations, then the slots of a class for this store alone. main() runs both and merges
 * their results into one exit code. Each slot builds its own store, so nothing carries over
 * between tests. Operations are awaited one at a time, which fixes their order, and signal spies
 * count the change notifications they cause.
 */
#include "await_task.h"
#include "local_store_contract.h"

#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/local/store_watches.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace veltro {

namespace {

using test::awaitTask;

// The sign of `seq` decides the state: negative is pending, otherwise sent. The creation time uses
// the absolute value, so -5 gives 5 microseconds and not a time before the epoch.
Message message(const QString& chatId, qint64 seq, std::optional<QString> clientMsgId = {}) {
    Message result;
    result.chatId = chatId;
    result.seq = seq;
    result.senderId = QStringLiteral("me");
    result.text = QStringLiteral("t");
    result.createdAt = DateTime::fromMicros(seq < 0 ? -seq : seq);
    result.status = seq < 0 ? MessageStatus::pending : MessageStatus::sent;
    result.clientMsgId = std::move(clientMsgId);
    return result;
}

}  // namespace

// What this store does beyond the common contract: which operations notify, and the few
// places where it differs visibly from the database store.
class InMemoryStoreSpecifics : public QObject {
    Q_OBJECT
private slots:
    void messageKeys_data() {
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<QString>("clientMsgId");
        QTest::addColumn<QString>("key");
        QTest::newRow("pending with client id") << qint64(-5) << "X"
                                                << "c:X";
        QTest::newRow("pending without client id") << qint64(-5) << ""
                                                   << "s:-5";
        // Once a message has a non-negative number, that number is its key and the client id no
        // longer matters.
        QTest::newRow("confirmed with client id") << qint64(9) << "X"
                                                  << "s:9";
    }
    void messageKeys() {
        QFETCH(qint64, seq);
        QFETCH(QString, clientMsgId);
        QFETCH(QString, key);
        // An empty column stands for "no client id", because the rows hold plain strings.
        const auto id = clientMsgId.isEmpty() ? std::nullopt : std::optional<QString>(clientMsgId);
        QCOMPARE(InMemoryStore::messageKey(message("c", seq, id)), key);
    }

    void pendingMessageIsKeyedByClientId() {
        InMemoryStore store;
        awaitTask(store.upsertMessage(message("c1", -5, "X")));
        // Both messages have the key "c:X", so the second replaces the first despite its different
        // number. Keyed by number they would be two entries, and a resent message would show
        // twice.
        awaitTask(store.upsertMessage(message("c1", -7, "X")));
        const QList<Message> messages = awaitTask(store.getMessages("c1"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().seq, -7);
    }

    void notifiesOnlyWhereSomethingHappened() {
        InMemoryStore store;
        awaitTask(store.upsertMessages({message("c1", 1), message("c1", 2)}));
        awaitTask(store.applyReadCounts("c1", {{1, 3}}));
        // The spies are attached after the setup above, so the notifications from storing messages
        // and counts are not included.
        QSignalSpy messages(&store, &LocalStore::messagesChanged);
        QSignalSpy drafts(&store, &LocalStore::draftsChanged);
        QSignalSpy chats(&store, &LocalStore::chatsChanged);

        awaitTask(store.applyReadCounts("c1", {{1, 3}}));  // equal to the stored count
        awaitTask(store.applyReadCounts("c1", {}));
        awaitTask(store.ackMessage("unknown", 5, "s", DateTime::fromMicros(1)));
        awaitTask(store.hideMessageLocally("c1", 99));
        awaitTask(store.removePendingMessage("unknown"));
        // This call and the two after it do store something, but none of it belongs to messages,
        // drafts or chats, so the three spies must stay silent.
        awaitTask(store.enqueueOutbox(OutboxItem{}));
        awaitTask(store.setUpdateCursor("c1", 1));
        awaitTask(store.putMediaLocal("k", {}));
        QCOMPARE(messages.size(), 0);
        QCOMPARE(drafts.size(), 0);
        QCOMPARE(chats.size(), 0);

        awaitTask(store.setDraft("none", ""));  // nothing to remove, still notifies
        QCOMPARE(drafts.size(), 1);
    }

    void deleteChatDropsItsOutboxButKeepsMediaPaths() {
        InMemoryStore store;
        OutboxItem mine;
        mine.clientMsgId = QStringLiteral("a");
        mine.chatId = QStringLiteral("c1");
        // Copied from `mine`, then given its own client id and chat, so that the two items differ
        // just in what the deletion looks at.
        OutboxItem other = mine;
        other.clientMsgId = QStringLiteral("b");
        other.chatId = QStringLiteral("c2");
        awaitTask(store.enqueueOutbox(mine));
        awaitTask(store.enqueueOutbox(other));
        awaitTask(store.putMediaLocal("c:a", MediaLocalPaths{"/f", {}}));
        QSignalSpy messages(&store, &LocalStore::messagesChanged);
        QSignalSpy drafts(&store, &LocalStore::draftsChanged);

        awaitTask(store.deleteChat("c1"));
        const QList<OutboxItem> left = awaitTask(store.pendingOutbox());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().clientMsgId, QStringLiteral("b"));
        // The path saved under "c:a" outlives the outbox item with client id "a", so deleting a
        // chat does not clean up media entries.
        QVERIFY(awaitTask(store.getMediaLocal("c:a")));
        // One notification is sent even though no message was stored for this chat.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(drafts.size(), 0);  // it had no draft
    }

    void ackKeepsEveryOtherField() {
        InMemoryStore store;
        Message draft = message("c1", -5, "X");
        draft.editedAt = DateTime::fromMicros(42);
        draft.readCount = 2;
        awaitTask(store.upsertMessage(draft));
        // The acknowledgement finds the pending message by client id "X" and moves it from -5 to
        // 9. The edit time and read count set beforehand are not among its arguments and must
        // survive the move.
        awaitTask(store.ackMessage("X", 9, "srv", DateTime::fromMicros(100)));
        const auto acked = awaitTask(store.findBySeq("c1", 9));
        QVERIFY(acked);
        QCOMPARE(acked->editedAt, draft.editedAt);
        QCOMPARE(acked->readCount, 2);
        // A repeated acknowledgement keeps what happened in between.
        awaitTask(store.hideMessageLocally("c1", 9));
        // The message is already stored under 9 when the same acknowledgement arrives again.
        // Rebuilding it from the arguments would clear the hidden flag set just before.
        awaitTask(store.ackMessage("X", 9, "srv", DateTime::fromMicros(100)));
        QVERIFY(awaitTask(store.findBySeq("c1", 9))->hiddenLocally);
    }

    void upsertedHiddenFlagIsKept() {
        InMemoryStore store;
        Message hidden = message("c1", 3);
        hidden.hiddenLocally = true;
        awaitTask(store.upsertMessage(hidden));
        // Hidden messages are left out of the list but can still be found by number, so an empty
        // list does not mean that the store is empty.
        QVERIFY(awaitTask(store.getMessages("c1")).isEmpty());
        QVERIFY(awaitTask(store.findBySeq("c1", 3))->hiddenLocally);
    }

    void keepsServerOnlyFields() {
        InMemoryStore store;
        Message fresh = message("c1", 1);
        // Set to a value unlike the creation time of 1 microsecond, so a store that filled in the
        // one from the other would be noticed.
        fresh.updatedAt = DateTime::fromMicros(77);
        awaitTask(store.upsertMessage(fresh));
        QCOMPARE(awaitTask(store.findBySeq("c1", 1))->updatedAt, fresh.updatedAt);
    }
};

}  // namespace veltro

int main(int argc, char** argv) {
    // Has to exist before the contract run, which requires an application object.
    QCoreApplication app(argc, argv);
    // The lambda makes a new store per call, which gives the contract's test functions a fresh one
    // each.
    const int contract = veltro::test::runLocalStoreContract(
        [] { return std::make_unique<veltro::InMemoryStore>(); }, argc, argv);
    veltro::InMemoryStoreSpecifics specifics;
    const int own = QTest::qExec(&specifics, argc, argv);
    // Both runs have finished by now, so a failed contract does not keep the specific tests from
    // running. Its code takes precedence; otherwise the second result decides, and 0 means both
    // passed.
    return contract != 0 ? contract : own;
}

#include "test_in_memory_store.moc"
