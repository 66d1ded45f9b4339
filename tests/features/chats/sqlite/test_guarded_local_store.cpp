// The store the application works with, over the database: it behaves as every store does, and
// when the database's rows cannot be cleared, none of them is shown any more.
#include "await_task.h"
#include "local_store_contract.h"
#include "raw_db.h"

#include "features/chats/data/local/guarded_local_store.h"
#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/local/store_watches.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace veltro {

namespace {

using test::awaitTask;

// One directory for the whole run, created at first use and removed with its files at process
// exit.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Counts up on each call (guarded1.sqlite, guarded2.sqlite, ...), so no two stores of a run share
// a file.
QString freshPath() {
    static int count = 0;
    return scratch().filePath(QStringLiteral("guarded%1.sqlite").arg(++count));
}

std::unique_ptr<LocalStore> databaseStore(const QString& path) {
    return std::make_unique<SqliteStore>(AppDatabase(AppDatabase::openFile(path)));
}

Chat chat(const QString& id) {
    Chat c;
    c.id = id;
    c.type = QStringLiteral("group");
    c.title = QStringLiteral("Room ") + id;
    return c;
}

// A full disk, as far as deleting the messages goes.
const QByteArray kFullDisk =
    "CREATE TRIGGER full_disk BEFORE DELETE ON chats BEGIN SELECT RAISE(FAIL, 'database or disk is "
    "full'); END;";

}  // namespace

// What the guarded store adds to the common contract: how it behaves when clearing fails, and how
// it returns to the file afterwards. Both tests compare what the store shows with what a raw
// connection finds in the file.
class GuardedStoreSpecifics : public QObject {
    Q_OBJECT
private slots:
    void failedClearShowsNoneOfTheOldRows_data() {
        QTest::addColumn<bool>("database");  // the database could be opened
        // How many clears run against the failing trigger. With 0 there is still one clear, and it
        // is expected to succeed.
        QTest::addColumn<int>("failingClears");
        QTest::addColumn<bool>("clearThrows");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<int>("switches");
        QTest::newRow("cleared") << true << 0 << false << true << 0;
        QTest::newRow("not cleared") << true << 1 << true << false << 1;
        QTest::newRow("not cleared twice: told once") << true << 2 << true << false << 1;
        // The clear throws here too, but no switch is signalled, because the store had no database
        // to leave.
        QTest::newRow("no database: its rows stay where they are")
            << false << 1 << true << false << 0;
    }
    void failedClearShowsNoneOfTheOldRows() {
        QFETCH(bool, database);
        QFETCH(int, failingClears);
        QFETCH(bool, clearThrows);
        QFETCH(bool, persistent);
        QFETCH(int, switches);
        const QString path = freshPath();
        GuardedLocalStore store(database ? databaseStore(path) : nullptr);
        awaitTask(store.init());
        awaitTask(store.upsertChat(chat("old")));
        // Drafts are checked separately from chats below, so an old one must not survive either.
        awaitTask(store.setDraft("old", "the first account's draft"));
        QList<Chat> shown;
        std::unique_ptr<ChatsWatch> watch = store.watchChats();
        connect(watch.get(), &ChatsWatch::changed, this,
                [&](const QList<Chat>& chats) { shown = chats; });
        watch->start();
        // Waits until the watch has delivered the old chat. Without this, the later check for an
        // empty list could pass before anything had been shown.
        QTRY_COMPARE(shown.size(), 1);
        // Installed after the chat is stored: the table has to exist, and a row trigger fires only
        // when there is a row to delete. The temporary connection closes at the end of the
        // statement and holds no lock during the clear.
        if (database && failingClears > 0) test::RawDb(path).exec(kFullDisk);
        // Created after the setup, so it counts just the switches the clears cause.
        QSignalSpy switched(&store, &GuardedLocalStore::switchedToMemory);

        for (int clear = 0; clear < std::max(1, failingClears); ++clear) {
            bool threw = false;
            try {
                awaitTask(store.clearAll());
            } catch (const std::exception&) {
                threw = true;
            }
            QCOMPARE(threw, clearThrows);
        }
        QCOMPARE(store.persistent(), persistent);
        QCOMPARE(switched.size(), switches);
        // Holds whether or not the clear threw: the caller gets the error, yet reads no old rows.
        QVERIFY(awaitTask(store.getChats()).isEmpty());
        QVERIFY(awaitTask(store.getDrafts()).isEmpty());
        QTRY_VERIFY(shown.isEmpty());

        // The new session writes and reads as usual.
        awaitTask(store.upsertChat(chat("new")));
        QCOMPARE(awaitTask(store.getChat("new")).has_value(), true);
        QTRY_COMPARE(shown.size(), 1);
        if (database) {
            test::RawDb raw(path);
            // With failing clears the old row is still in the file (count 1), so the empty lists
            // above come from the store no longer reading it, not from a deletion.
            QCOMPARE(raw.value("SELECT count(*) FROM chats WHERE id = 'old'"),
                     failingClears > 0 ? "1" : "0");
        }
    }

    // Once space is free again, a clear empties the database and the store goes back to it.
    void laterClearReturnsToTheDatabase() {
        const QString path = freshPath();
        GuardedLocalStore store(databaseStore(path));
        awaitTask(store.init());
        awaitTask(store.upsertChat(chat("old")));
        test::RawDb(path).exec(kFullDisk);
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(store.clearAll()));
        // Written while the store is not persistent; the last check shows that this chat does not
        // reach the file.
        awaitTask(store.upsertChat(chat("in memory")));
        QVERIFY(!store.persistent());

        // Frees the "disk" through a second connection while the store is still open, so the next
        // clear can delete the old row.
        test::RawDb(path).exec("DROP TRIGGER full_disk");
        QSignalSpy chats(&store, &LocalStore::chatsChanged);
        awaitTask(store.clearAll());
        QVERIFY(store.persistent());
        QVERIFY(chats.size() >= 1);
        QVERIFY(awaitTask(store.getChats()).isEmpty());
        awaitTask(store.upsertChat(chat("kept")));
        // Exactly "kept" means that both "old" and "in memory" are absent, and that writes after
        // the successful clear land in the file again.
        QCOMPARE(test::RawDb(path).value("SELECT group_concat(id) FROM chats"),
                 QStringLiteral("kept"));
    }
};

}  // namespace veltro

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    veltro::test::LocalStoreAllowances allowances;
    allowances.timeStepMicros = 1000;  // the database keeps whole milliseconds
    // The factory gives each store it makes a new file, so contract cases cannot see each other's
    // rows.
    const int contract = veltro::test::runLocalStoreContract(
        [] {
            return std::make_unique<veltro::GuardedLocalStore>(
                veltro::databaseStore(veltro::freshPath()));
        },
        argc, argv, allowances);
    veltro::GuardedStoreSpecifics specifics;
    const int own = QTest::qExec(&specifics, argc, argv);
    // Both suites have run by now; a failure of either gives a nonzero exit code, the contract's
    // first.
    return contract != 0 ? contract : own;
}

#include "test_guarded_local_store.moc"
