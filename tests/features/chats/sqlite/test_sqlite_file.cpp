// The database file among other programs: another connection holding its locks, a damaged file,
// and who may read it.
#include "await_task.h"
#include "raw_db.h"

#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/local/store_factory_io.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>

namespace veltro {

namespace {

using namespace std::chrono_literals;
using test::awaitTask;

// Text and time follow from the sequence number: seq 2 gives "t2" at 2000 microseconds, a whole
// number of milliseconds.
Message message(const QString& chatId, qint64 seq) {
    Message m;
    m.chatId = chatId;
    m.seq = seq;
    m.senderId = QStringLiteral("peer");
    m.text = QStringLiteral("t%1").arg(seq);
    m.createdAt = DateTime::fromMicros(seq * 1000);
    return m;
}

// Permission bits alone, without the file type. A file that cannot be examined gives -1, which
// equals no expected mode.
int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 0777);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A valid database whose first page (the schema's) is overwritten after the file header.
void writeDamagedSchemaPage(const QString& path) {
    {
        // The inner scope closes the connection, so SQLite has finished with the file before its
        // bytes are overwritten.
        test::RawDb db(path);
        db.exec("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('old');");
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Bytes 100 to 299 are replaced. The 100-byte header stays intact, so the file still looks
    // like a database and the damage shows when the schema is read, unlike the rows made of plain
    // garbage.
    file.seek(100);
    file.write(QByteArray(200, '\xA5'));
}

QStringList movedAsideFiles(const QDir& dir) {
    return dir.entryList({QStringLiteral("*.corrupt-*")}, QDir::Files, QDir::Name);
}

}  // namespace

class TestSqliteFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so every case starts in an
    // empty directory. Replacing the pointer deletes the previous one.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath(QStringLiteral("chats.sqlite"));
    }

    // --- another connection to the same file ---

    void operationsWaitForAnotherConnectionsLock_data() {
        QTest::addColumn<QByteArray>("lock");  // what the other connection holds
        QTest::addColumn<bool>("write");       // a write, else a read
        QTest::addColumn<int>("busyTimeoutMs");
        QTest::addColumn<int>("holdMs");  // -1: never released during the operation
        QTest::addColumn<bool>("succeeds");
        // A plain BEGIN takes no lock by itself; the SELECT acquires the read lock, which then
        // lasts until COMMIT. BEGIN IMMEDIATE and BEGIN EXCLUSIVE take theirs at once.
        const QByteArray reading = "BEGIN; SELECT count(*) FROM chats;";
        const QByteArray writing = "BEGIN IMMEDIATE;";
        const QByteArray exclusive = "BEGIN EXCLUSIVE;";
        QTest::newRow("a reader, released within the busy timeout")
            << reading << true << 2000 << 100 << true;
        QTest::newRow("a writer, released within the busy timeout")
            << writing << true << 2000 << 100 << true;
        QTest::newRow("an exclusive lock, a read waits for it")
            << exclusive << false << 2000 << 100 << true;
        // One wait ends after 150 ms but the lock lasts 250 ms, so a single attempt would fail;
        // success needs a further one.
        QTest::newRow("a reader for longer than one busy timeout: the write is tried again")
            << reading << true << 150 << 250 << true;
        QTest::newRow("a writer for longer than one busy timeout: the write is tried again")
            << writing << true << 150 << 250 << true;
        QTest::newRow("a writer that never lets go: the write fails")
            << writing << true << 50 << -1 << false;
    }
    void operationsWaitForAnotherConnectionsLock() {
        QFETCH(QByteArray, lock);
        QFETCH(bool, write);
        QFETCH(int, busyTimeoutMs);
        QFETCH(int, holdMs);
        QFETCH(bool, succeeds);
        SqliteStore store(
            AppDatabase(AppDatabase::openFile(path_, std::chrono::milliseconds(busyTimeoutMs))));
        awaitTask(store.init());
        // Stored before the lock is taken: it gives the read case its one message, and the later
        // writes a working database.
        awaitTask(store.upsertMessage(message("c1", 1)));

        test::RawDb other(path_);
        other.exec(lock);
        // The timer fires on this thread, so the lock is released only if events are processed
        // while the operation is awaited.
        if (holdMs >= 0) QTimer::singleShot(holdMs, [&other] { other.exec("COMMIT"); });
        // Starts after the first message, so a successful write counts exactly one change and a
        // failed one none.
        QSignalSpy changes(&store, &LocalStore::messagesChanged);

        if (succeeds) {
            if (write) {
                awaitTask(store.upsertMessage(message("c1", 2)));
                QCOMPARE(changes.size(), 1);
            } else {
                QCOMPARE(awaitTask(store.getMessages("c1")).size(), 1);
            }
        } else {
            try {
                awaitTask(store.upsertMessage(message("c1", 2)));
                QFAIL("the write succeeded under another connection's lock");
            } catch (const SqliteError& error) {
                // The failure must be recognisable as a lock conflict, not just as some database
                // error.
                QVERIFY2(error.isLockContention(), error.what());
            }
            QCOMPARE(changes.size(), 0);
            // No timer was set in this case, so the lock is released here; otherwise the write of
            // seq 3 would meet it too.
            other.exec("COMMIT");
        }
        // Whatever happened, the store goes on working once the file is free.
        awaitTask(store.upsertMessage(message("c1", 3)));
        QCOMPARE(awaitTask(store.localLastSeq("c1")), 3);
        // Seq 2 exists only after a write that succeeded. The read case never writes it, and the
        // failed write must leave no trace of it.
        QCOMPARE(awaitTask(store.findBySeq("c1", 2)).has_value(), succeeds && write);
    }

    // --- a damaged file ---

    void damagedFileIsMovedAsideForAFreshOne_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no database at all") << "garbage";
        QTest::newRow("a damaged schema page") << "schema page";
        QTest::newRow("no database, with a write-ahead log beside it") << "garbage with log";
    }
    void damagedFileIsMovedAsideForAFreshOne() {
        QFETCH(QString, damage);
        if (damage == "schema page") {
            writeDamagedSchemaPage(path_);
        } else {
            writeFile(path_, QByteArray(4096, 'x'));
        }
        // Only "garbage with log" ends in "log", so the other rows start without a -wal file.
        if (damage.endsWith("log")) writeFile(path_ + "-wal", QByteArray(512, 'j'));
        // Taken before opening, to show below that the damaged file was moved with its content
        // unchanged.
        const QByteArray before = test::fileBytes(path_);

        // Outlives both openings, so a second report would make the size 2.
        QStringList told;
        std::unique_ptr<LocalStore> store =
            awaitTask(openDatabaseStore(path_, [&](const QString& movedTo) { told << movedTo; }));
        QCOMPARE(told.size(), 1);
        QVERIFY2(QFileInfo(told[0]).fileName().startsWith("chats.sqlite.corrupt-"),
                 qPrintable(told[0]));
        QCOMPARE(test::fileBytes(told[0]), before);
        QCOMPARE(movedAsideFiles(QDir(dir_->path())).size(), 1);
        // Nothing of the old file stays to be taken for the fresh one's own.
        QVERIFY(!QFile::exists(path_ + "-wal"));

        // The fresh file keeps what is written to it.
        awaitTask(store->upsertMessage(message("c1", 1)));
        // Closes the first store before the file is opened again; assigning alone would destroy it
        // only after the second one was open.
        store.reset();
        store =
            awaitTask(openDatabaseStore(path_, [&](const QString& movedTo) { told << movedTo; }));
        QCOMPARE(awaitTask(store->localLastSeq("c1")), 1);
        // Still the one report from the first opening: the file created then is accepted as
        // healthy.
        QCOMPARE(told.size(), 1);
    }

    void otherOpeningFailuresLeaveTheFileAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a newer schema version") << "newer";
        QTest::newRow("a folder that does not exist") << "no folder";
    }
    void otherOpeningFailuresLeaveTheFileAlone() {
        QFETCH(QString, kind);
        QString path = path_;
        if (kind == "newer") {
            test::RawDb db(path);
            // The row means "newer" only as long as 99 is above AppDatabase::schemaVersion.
            db.exec("CREATE TABLE chats (id TEXT); PRAGMA user_version = 99;");
        } else {
            path = dir_->filePath("missing/chats.sqlite");
        }
        // For the missing folder this is empty both times; there the exception and the silent
        // callback carry the test.
        const QByteArray before = test::fileBytes(path);
        bool told = false;
        QVERIFY_THROWS_EXCEPTION(
            SqliteError, awaitTask(openDatabaseStore(path, [&](const QString&) { told = true; })));
        QVERIFY(!told);
        QCOMPARE(test::fileBytes(path), before);
        QVERIFY(movedAsideFiles(QDir(dir_->path())).isEmpty());
    }

    // --- who may read it ---

    void fileIsReadableByItsOwnerOnly_data() {
        QTest::addColumn<QString>("start");
        QTest::newRow("no file yet") << "none";
        QTest::newRow("a file readable by everyone") << "open file";
        QTest::newRow("a file in WAL mode with its journal files") << "wal";
    }
    void fileIsReadableByItsOwnerOnly() {
        QFETCH(QString, start);
        // With mask 022 new files normally come out as 0644, whatever the environment's own mask
        // is. An owner-only mode at the end is therefore the store's doing.
        const mode_t previousMask = ::umask(022);
        // Stays open in the WAL case, because closing the last connection would normally remove
        // the -wal and -shm files whose modes are checked.
        std::unique_ptr<test::RawDb> other;
        QStringList files{path_};
        if (start != "none") {
            other = std::make_unique<test::RawDb>(path_);
            if (start == "wal") {
                other->exec(
                    "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
                files << path_ + "-wal" << path_ + "-shm";
            } else {
                other->exec("CREATE TABLE t (x);");
                other.reset();
            }
            // Confirms that the files really start out readable by everyone, without which the
            // final check would prove nothing.
            for (const QString& file : files) QCOMPARE(modeOf(file), 0644);
        }
        // Opened while the permissive mask is still in force, so a file created here has to be
        // narrowed too.
        SqliteStore store(AppDatabase(AppDatabase::openFile(path_)));
        awaitTask(store.init());
        awaitTask(store.upsertMessage(message("c1", 1)));
        ::umask(previousMask);
        // In the WAL case this covers three files: the journal files hold message data as well, so
        // the database file's mode alone would not be enough.
        for (const QString& file : files) QCOMPARE(modeOf(file), 0600);
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

}  // namespace veltro

// Provides a QCoreApplication without a GUI, which the timers and awaited tasks above need for
// their event loop.
QTEST_GUILESS_MAIN(veltro::TestSqliteFile)
#include "test_sqlite_file.moc"
