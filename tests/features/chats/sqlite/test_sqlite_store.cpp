/*
 * Runs SqliteStore through the contract shared by local stores and then through tests of its own.
 * Those cover the stored text formats, what an upsert or a repeated acknowledgement may overwrite,
 * change signals, failed writes and the order of the chat list. Each store works on a new file in
 * one scratch directory. The tests act through the store and its awaited tasks, and open the same
 * file with RawDb to see the columns or to damage them. main() builds the application object first
 * and joins the results of both parts into one exit code.
 */
#include "await_task.h"
#include "local_store_contract.h"
#include "raw_db.h"

#include "features/chats/data/local/sqlite_mapping.h"
#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/local/store_watches.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace veltro {

namespace {

// Made on first use and removed at program exit, after the stores of both test parts are gone.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString freshPath() {
    // Counts up across the whole program, so the contract tests and the tests below do not meet in
    // one file. The first name is store1.sqlite.
    static int count = 0;
    return scratch().filePath(QStringLiteral("store%1.sqlite").arg(++count));
}

// Does not call init(); whoever takes the store has to await that before using it, as the test
// class does.
std::unique_ptr<SqliteStore> openStore(const QString& path) {
    return std::make_unique<SqliteStore>(AppDatabase(AppDatabase::openFile(path)));
}

// The sign of seq picks the kind of message: negative stands for one still waiting to be sent, the
// rest for confirmed ones.
Message message(const QString& chatId, qint64 seq, std::optional<QString> clientMsgId = {}) {
    Message m;
    m.chatId = chatId;
    m.seq = seq;
    m.senderId = QStringLiteral("me");
    m.text = QStringLiteral("t%1").arg(seq);
    // The time is the absolute value of seq in milliseconds, so -5 gives 5000 microseconds. Whole
    // milliseconds come back from the file unchanged.
    m.createdAt = DateTime::fromMicros((seq < 0 ? -seq : seq) * 1000);
    m.status = seq < 0 ? MessageStatus::pending : MessageStatus::sent;
    m.clientMsgId = std::move(clientMsgId);
    return m;
}

using test::awaitTask;

}  // namespace

// What the database store does beyond the common contract.
class SqliteStoreSpecifics : public QObject {
    Q_OBJECT
private slots:
    // Every test gets a store on an empty file. The path is kept so that a test can open the same
    // file beside the store or reopen it.
    void init() {
        path_ = freshPath();
        store_ = openStore(path_);
        awaitTask(store_->init());
    }
    void cleanup() { store_.reset(); }

    void previewIsStoredInItsJsonFormat() {
        Chat chat;
        chat.id = QStringLiteral("c1");
        // The time is 1700000000123 milliseconds, which is 2023-11-14T22:13:20.123Z. The fraction
        // shows that both the JSON text and the integer column keep milliseconds.
        chat.lastMessage =
            LastMessagePreview{7, QStringLiteral("u1"), MessageKind::poll, QStringLiteral("Why?"),
                               DateTime::fromMicros(1'700'000'000'123'000)};
        chat.serverNow = DateTime::fromMicros(5);
        awaitTask(store_->upsertChat(chat));
        {
            test::RawDb db(path_, true);
            // Joining with || would make the whole result NULL if one side were NULL, so this also
            // shows that both columns are filled.
            QCOMPARE(db.value("SELECT last_message_json || '|' || last_activity_ms FROM chats"),
                     QStringLiteral("{\"seq\":7,\"senderId\":\"u1\",\"kind\":\"poll\",\"content\":"
                                    "{\"text\":\"Why?\",\"question\":\"Why?\"},\"createdAt\":"
                                    "\"2023-11-14T22:13:20.123Z\"}|1700000000123"));
        }
        const auto back = awaitTask(store_->getChat("c1"));
        QVERIFY(back && back->lastMessage);
        QCOMPARE(back->lastMessage->text, QStringLiteral("Why?"));
        QCOMPARE(back->lastMessage->createdAt, chat.lastMessage->createdAt);
        // serverNow was set before the write but is not kept: it comes back empty.
        QVERIFY(!back->serverNow);

        // An upsert without a preview must clear both columns. Leaving last_activity_ms behind
        // would keep the chat sorted by a message it no longer has.
        chat.lastMessage.reset();
        awaitTask(store_->upsertChat(chat));
        test::RawDb db(path_, true);
        QCOMPARE(db.value("SELECT quote(last_message_json) || quote(last_activity_ms) FROM chats"),
                 QStringLiteral("NULLNULL"));
    }

    void upsertInsertsVisibleButKeepsAStoredHiddenFlag() {
        Message hidden = message("c1", 3);
        // The flag on an incoming message is ignored in both directions. A new row starts visible
        // although the message says hidden, and a row hidden by hideMessageLocally() stays hidden
        // when a copy with the flag unset arrives.
        hidden.hiddenLocally = true;
        awaitTask(store_->upsertMessage(hidden));
        QVERIFY(!awaitTask(store_->findBySeq("c1", 3))->hiddenLocally);
        awaitTask(store_->hideMessageLocally("c1", 3));
        awaitTask(store_->upsertMessage(message("c1", 3)));
        QVERIFY(awaitTask(store_->findBySeq("c1", 3))->hiddenLocally);
    }

    void confirmedCopyRemovesPendingCopiesInEveryChat() {
        awaitTask(store_->upsertMessage(message("c1", 2, "X")));  // an older confirmed copy stays
        // A pending copy with the same client id but in another chat, so the cleanup cannot go by
        // chat.
        awaitTask(store_->upsertMessage(message("c2", -5, "X")));
        QSignalSpy spy(store_.get(), &LocalStore::messagesChanged);
        awaitTask(store_->upsertMessage(message("c1", 5, "X")));
        QVERIFY(awaitTask(store_->getMessages("c2")).isEmpty());
        // Seq 2 and seq 5 remain: the client id matches both, but only copies with a negative seq
        // are removed.
        QCOMPARE(awaitTask(store_->getMessages("c1")).size(), 2);
        QStringList chats;
        for (const auto& args : spy) chats << args.at(0).toString();
        // Both chats changed, and each must be reported once. Sorting keeps the test independent
        // of the order of the signals.
        chats.sort();
        QCOMPARE(chats, (QStringList{"c1", "c2"}));
    }

    void repeatedAckKeepsWhatHappenedSince() {
        awaitTask(store_->upsertMessage(message("c1", -5, "X")));
        // Turns the pending row -5 into the confirmed row 9, with the server's id and time.
        awaitTask(store_->ackMessage("X", 9, "srv", DateTime::fromMicros(100'000)));
        const auto acked = awaitTask(store_->findBySeq("c1", 9));
        QVERIFY(acked);
        QCOMPARE(acked->status, MessageStatus::sent);
        QCOMPARE(acked->serverId, std::optional<QString>("srv"));
        QCOMPARE(acked->createdAt, DateTime::fromMicros(100'000));
        awaitTask(store_->applyReadCounts("c1", {{9, 4}}));
        awaitTask(store_->hideMessageLocally("c1", 9));
        // Attached after the read count and the hiding, so it sees nothing but the second
        // acknowledgement. That one must be silent: a signal would make watchers read again for no
        // change.
        QSignalSpy spy(store_.get(), &LocalStore::messagesChanged);
        awaitTask(store_->ackMessage("X", 9, "srv", DateTime::fromMicros(100'000)));
        const auto again = awaitTask(store_->findBySeq("c1", 9));
        QVERIFY(again->hiddenLocally);
        QCOMPARE(again->readCount, 4);
        QCOMPARE(spy.size(), 0);
    }

    // An edit time and a read count on a pending copy do not carry over to the confirmed message,
    // while its text does. The pending row must be gone, or the message would show twice.
    void ackStartsWithoutEditAndReadCount() {
        Message pending = message("c1", -5, "X");
        pending.editedAt = DateTime::fromMicros(42'000);
        pending.readCount = 2;
        awaitTask(store_->upsertMessage(pending));
        awaitTask(store_->ackMessage("X", 9, "srv", DateTime::fromMicros(100'000)));
        const auto acked = awaitTask(store_->findBySeq("c1", 9));
        QVERIFY(!acked->editedAt);
        QCOMPARE(acked->readCount, 0);
        QCOMPARE(acked->text, pending.text);
        QVERIFY(!awaitTask(store_->findBySeq("c1", -5)));
    }

    void deleteChatTakesItsOutboxButKeepsMediaPaths() {
        OutboxItem item;
        item.clientMsgId = QStringLiteral("a");
        item.chatId = QStringLiteral("c1");
        OutboxItem other = item;
        other.clientMsgId = QStringLiteral("b");
        other.chatId = QStringLiteral("c2");
        awaitTask(store_->enqueueOutbox(item));
        awaitTask(store_->enqueueOutbox(other));
        // Stored for the item that goes away with chat c1. The entry has to outlive it, since the
        // paths are looked up by key and not through the outbox.
        awaitTask(store_->putMediaLocal("c:a", MediaLocalPaths{QStringLiteral("/f"), {}}));
        awaitTask(store_->deleteChat("c1"));
        const QList<OutboxItem> left = awaitTask(store_->pendingOutbox());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().clientMsgId, QStringLiteral("b"));
        QVERIFY(awaitTask(store_->getMediaLocal("c:a")));
    }

    void captionColumnCopiesMediaContent_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        // The expected texts are what quote() prints, so the bare NULL means no value, and 'look'
        // in quotes means a stored text.
        QTest::newRow("text") << "text"
                              << "NULL";
        QTest::newRow("photo") << "photo"
                               << "'look'";
    }
    void captionColumnCopiesMediaContent() {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        OutboxItem item;
        item.clientMsgId = QStringLiteral("a");
        item.chatId = QStringLiteral("c1");
        item.content = QStringLiteral("look");
        item.kind = kind;
        awaitTask(store_->enqueueOutbox(item));
        test::RawDb db(path_, true);
        QCOMPARE(db.value("SELECT quote(caption) || '|' || content FROM outbox"),
                 caption + QStringLiteral("|look"));
        // Whatever the caption column holds, the item read back has its text in content, for both
        // kinds.
        QCOMPARE(awaitTask(store_->pendingOutbox()).first().content, QStringLiteral("look"));
    }

    void watchesRerunOnlyForWhatWasWritten() {
        auto one = store_->watchMessages("c1", 10);
        auto two = store_->watchMessages("c2", 10);
        auto chats = store_->watchChats();
        auto drafts = store_->watchDrafts();
        QSignalSpy oneSpy(one.get(), &MessagesWatch::changed);
        QSignalSpy twoSpy(two.get(), &MessagesWatch::changed);
        QSignalSpy chatsSpy(chats.get(), &ChatsWatch::changed);
        QSignalSpy draftsSpy(drafts.get(), &DraftsWatch::changed);
        one->start();
        two->start();
        chats->start();
        drafts->start();
        // wait() returns true only for a signal that arrives while it waits. If the first result
        // came earlier it would time out, so the count is checked as well.
        QVERIFY(oneSpy.wait() || oneSpy.size() == 1);
        QTRY_COMPARE(twoSpy.size(), 1);
        QTRY_COMPARE(chatsSpy.size(), 1);
        QTRY_COMPARE(draftsSpy.size(), 1);

        // Three writes of which one concerns a watch: the message in c1. The cursor and the outbox
        // item have no watch here and must not wake the others.
        awaitTask(store_->upsertMessage(message("c1", 1)));
        awaitTask(store_->setUpdateCursor("c1", 5));
        awaitTask(store_->enqueueOutbox(OutboxItem{QStringLiteral("x"), QStringLiteral("c1")}));
        // One result from start() and one from the message. The counts of the others are compared
        // only after the getChats() below, since a late refresh could otherwise slip past the
        // check.
        QTRY_COMPARE(oneSpy.size(), 2);
        awaitTask(store_->getChats());  // every refresh queued so far has run
        QCOMPARE(twoSpy.size(), 1);
        QCOMPARE(chatsSpy.size(), 1);
        QCOMPARE(draftsSpy.size(), 1);
        QCOMPARE(oneSpy.last().at(0).value<QList<Message>>().size(), 1);
    }

    void storageFailureReachesTheCaller() {
        {
            test::RawDb db(path_);
            // Takes the table away behind the store's back, so the next statements on it fail
            // inside SQLite. The error must reach whoever awaits the task, for a read as well as a
            // write.
            db.exec("DROP TABLE drafts");
        }
        QVERIFY_THROWS_EXCEPTION(SqliteError, awaitTask(store_->getDraft("c1")));
        QSignalSpy spy(store_.get(), &LocalStore::draftsChanged);
        QVERIFY_THROWS_EXCEPTION(SqliteError, awaitTask(store_->setDraft("c1", "x")));
        // A write that failed must not announce a change.
        QCOMPARE(spy.size(), 0);
    }

    // A message and its outbox item are one write: when the item cannot be written (here a
    // trigger stands for the disk filling up between the two), the message is not there either.
    void queuedMessageIsWrittenWithItsItemOrNotAtAll() {
        {
            test::RawDb db(path_);
            db.exec(
                "CREATE TRIGGER full_disk BEFORE INSERT ON outbox BEGIN "
                "SELECT RAISE(ABORT, 'database or disk is full'); END");
        }
        OutboxItem item;
        item.clientMsgId = QStringLiteral("X");
        item.chatId = QStringLiteral("c1");
        item.createdAt = DateTime::fromMicros(5'000);
        QSignalSpy spy(store_.get(), &LocalStore::messagesChanged);
        QVERIFY_THROWS_EXCEPTION(SqliteError,
                                 awaitTask(store_->queueMessage(message("c1", -5, "X"), item)));
        // The message was valid by itself; it is missing because the failed outbox insert undid
        // the whole write. Otherwise it would stay pending with no item left to send it.
        QVERIFY(!awaitTask(store_->findByClientMsgId("X")));
        QCOMPARE(spy.size(), 0);
    }

    void badStatusTextReadsAsSent() {
        awaitTask(store_->upsertMessage(message("c1", 1)));
        {
            test::RawDb db(path_);
            // The status column has no CHECK, so the file accepts any text. Reading it must fall
            // back to sent and not fail the whole query.
            db.exec("UPDATE messages SET status = 'weird'");
        }
        QCOMPARE(awaitTask(store_->findBySeq("c1", 1))->status, MessageStatus::sent);
    }

    // A long list is decoded in stretches on several threads: it must come back whole and in
    // its order, and one unreadable row must fail the read rather than vanish from it.
    void aLongChatListKeepsItsOrderAndItsErrors() {
        constexpr int kChats = 1100;
        QList<Chat> chats;
        for (int i = 0; i < kChats; ++i) {
            Chat chat;
            chat.id = QStringLiteral("c%1").arg(i);
            chat.type = QStringLiteral("group");
            chat.title = QStringLiteral("Room %1").arg(i);
            chat.lastSeq = 1;
            // The times fall from 1100 seconds for the first chat to 1 second for the last. The
            // newest comes first, so the list must return in the order it was written, and the
            // titles can be checked by position.
            chat.lastMessage =
                LastMessagePreview{1, QStringLiteral("me"), MessageKind::text, QStringLiteral("hi"),
                                   DateTime::fromMicros(qint64(kChats - i) * 1'000'000)};
            chats << chat;
        }
        awaitTask(store_->upsertChats(chats));
        const QList<Chat> read = awaitTask(store_->getChats());
        QCOMPARE(read.size(), kChats);
        for (int i = 0; i < kChats; ++i) QCOMPARE(read[i].title, QStringLiteral("Room %1").arg(i));

        {
            test::RawDb db(path_);
            // Sits well inside the list, so an error in a later stretch is covered and not just
            // one in the first rows.
            db.exec("UPDATE chats SET members_json = 'not json' WHERE id = 'c900'");
        }
        QVERIFY_THROWS_EXCEPTION(JsonReadError, awaitTask(store_->getChats()));
    }

    // The list read as its top and the rest below it: every chat once, in chat order, also
    // where chats share a time (apart by id) and where they have no message at all.
    void topAndBelowPartTheList_data() {
        QTest::addColumn<int>("top");
        // With the times used below, 3 cuts through the chats that share minute 4, 6 ends at the
        // last chat with a message, 7 leaves two chats without one for the second read, and 9
        // leaves it nothing.
        QTest::newRow("inside equal times") << 3;
        QTest::newRow("at the last with a message") << 6;
        QTest::newRow("among those without one") << 7;
        QTest::newRow("everything") << 9;
    }
    void topAndBelowPartTheList() {
        QFETCH(int, top);
        QList<Chat> chats;
        const qint64 minutes[] = {5, 4, 4, 4, 2, 1, 0, 0, 0};  // 0: no message
        for (int i = 0; i < 9; ++i) {
            Chat chat;
            // The ids run from c8 down to c0, so chats with equal times are written in falling id
            // order. The list must turn them round: c7, c6, c5 go in and c5, c6, c7 come out.
            chat.id = QStringLiteral("c%1").arg(8 - i);  // ids against the order
            chat.type = i % 2 ? QStringLiteral("dialog") : QStringLiteral("group");
            chat.title = QStringLiteral("Room %1").arg(i);
            if (minutes[i] > 0) {
                chat.lastMessage = LastMessagePreview{
                    1, QStringLiteral("me"), MessageKind::text, QStringLiteral("hi"),
                    DateTime::fromMicros(minutes[i] * 60'000'000)};
            }
            chats << chat;
        }
        awaitTask(store_->upsertChats(chats));
        const QList<Chat> first = awaitTask(store_->getChatsTop(top));
        QCOMPARE(first.size(), std::min(top, 9));
        // The last chat of the first part is the mark from which the second continues. With a top
        // of 3 that is c6, and the rest must start at c7, which has the same time. The mark needs
        // a first part that is not empty.
        const QList<Chat> rest = awaitTask(store_->getChatsBelow(first.last()));
        QStringList read;
        for (const Chat& chat : first + rest) read << chat.id;
        QCOMPARE(read, (QStringList{"c8", "c5", "c6", "c7", "c4", "c3", "c0", "c1", "c2"}));
        // The odd positions 1, 3, 5 and 7 are dialogs, which makes four.
        QCOMPARE(awaitTask(store_->getDialogMembers()).size(), 4);
    }

    void dataSurvivesReopening() {
        awaitTask(store_->upsertMessage(message("c1", 1)));
        awaitTask(store_->setDraft("c1", " hi "));
        // The first store has to go before the file is opened again, so that the data can come
        // from nowhere but the file. The blanks around the draft show that its text is not
        // trimmed.
        store_.reset();
        store_ = openStore(path_);
        awaitTask(store_->init());
        QCOMPARE(awaitTask(store_->getMessages("c1")).size(), 1);
        QCOMPARE(awaitTask(store_->getDraft("c1")), std::optional<QString>(" hi "));
    }

private:
    QString path_;
    // Replaced in init() and released in cleanup(), so no store stays open on a file whose test is
    // over.
    std::unique_ptr<SqliteStore> store_;
};

}  // namespace veltro

// The application object comes first because the stores and signal spies need an event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The file keeps times as whole milliseconds.
    veltro::test::LocalStoreAllowances allowances;
    // 1000 microseconds are one millisecond, so the contract must not expect finer times to
    // survive a round trip.
    allowances.timeStepMicros = 1000;
    // The contract gets a function that makes stores, and each call opens another new file, so its
    // tests do not see one another's data.
    const int contract = veltro::test::runLocalStoreContract(
        [] { return veltro::openStore(veltro::freshPath()); }, argc, argv, allowances);
    veltro::SqliteStoreSpecifics specifics;
    const int own = QTest::qExec(&specifics, argc, argv);
    // Both parts run even if the first one fails. A failure in either gives a nonzero exit code,
    // and that of the contract goes first.
    return contract != 0 ? contract : own;
}

#include "test_sqlite_store.moc"
