/*
 * Checks the SQLite file that AppDatabase opens: the tables a new file gets, the upgrade of files
 * from versions 1 to 16, and the refusal of files it cannot use. The tests write a file through
 * RawDb, close it, open it through AppDatabase and then look at the result through RawDb again or
 * compare the raw bytes. Old files are built from the current table definitions, cut down by a
 * history that says which version added which column. The same sample values serve for writing a
 * row and for checking it after the upgrade. All tests share one temporary directory, so every
 * file name in it has to be different.
 */
#include "await_task.h"
#include "features/chats/data/local/sqlite_database.h"
#include "raw_db.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>

using namespace veltro;
using veltro::test::RawDb;

namespace {

// What a table declared at each version of the file: (table, column, version that added it).
struct Added {
    const char* table;
    const char* column;
    int version;
};

// Built once on first use and then shared. A table appears under several versions, one call for
// each batch of columns. The list has to name every column of the current definitions, because
// createAtVersion() stops the program at one it cannot find here.
const std::vector<Added>& columnHistory() {
    static const std::vector<Added> history = [] {
        std::vector<Added> h;
        auto add = [&](const char* table, std::initializer_list<const char*> cols, int v) {
            for (const char* c : cols) h.push_back({table, c, v});
        };
        add("chats",
            {"id", "type", "title", "members_json", "last_seq", "last_read_seq", "unread_count",
             "last_message_json", "last_activity_ms"},
            1);
        add("chats", {"roles_json"}, 3);
        add("chats", {"peer_last_read_seq"}, 4);
        add("chats", {"pinned_seq"}, 7);
        add("chats", {"username", "subscriber_count", "my_role"}, 8);
        add("chats", {"pinned", "muted", "archived"}, 11);
        add("chats", {"created_by"}, 15);
        add("chats", {"avatar_key"}, 16);
        add("messages",
            {"chat_id", "seq", "sender_id", "kind", "content", "reply_to_seq", "created_at_ms",
             "edited_at_ms", "deleted_at_ms", "client_msg_id", "server_id", "status"},
            1);
        add("messages", {"poll_id"}, 3);
        add("messages", {"reactions_json"}, 5);
        add("messages", {"read_count"}, 12);
        add("messages", {"hidden_locally"}, 17);
        add("outbox",
            {"client_msg_id", "chat_id", "content", "reply_to_seq", "created_at_ms", "status"}, 1);
        add("outbox",
            {"kind", "local_path", "thumb_path", "mime", "width", "height", "size", "duration_ms",
             "thumb_size", "caption", "attachment_id"},
            2);
        add("outbox", {"forwarded_from_json"}, 6);
        add("outbox", {"name"}, 9);
        add("outbox", {"media_group_id"}, 10);
        // A table has no entry of its own: it exists from the lowest version among its columns. So
        // media_local starts at 2, drafts at 13 and sync_state at 14.
        add("media_local", {"key", "local_path", "thumb_path"}, 2);
        add("drafts", {"chat_id", "content", "updated_at_ms"}, 13);
        add("sync_state", {"chat_id", "upd_cursor_ms"}, 14);
        return h;
    }();
    return history;
}

// The QByteArray wrappers make this compare text; two plain char pointers would compare addresses.
// An unknown pair gives -1, which is below every version, so callers that only test "<= version"
// would take it for an old column.
int addedIn(const char* table, const char* column) {
    for (const auto& a : columnHistory()) {
        if (QByteArray(a.table) == table && QByteArray(a.column) == column) return a.version;
    }
    return -1;
}

// The CREATE statement that a client of `version` ran for a new file, with the columns that
// version knew, or an empty text when the table did not exist yet.
QByteArray createAtVersion(const TableDef& table, int version) {
    QByteArray sql = QByteArray("CREATE TABLE \"") + table.name + "\" (";
    int count = 0;
    for (const auto& c : table.columns) {
        const int v = addedIn(table.name, c.name);
        // Stops the whole run. Skipping the column instead would build an old file without it and
        // hide that the history was not extended along with the table definition.
        if (v < 0) qFatal("column %s.%s has no history", table.name, c.name);
        // With version 8, outbox gets kind (2) and forwarded_from_json (6) but not name (9) or
        // media_group_id (10). The columns that stay keep the order of the current definition.
        if (v > version) continue;
        sql += c.definition() + ", ";
        ++count;
    }
    // No column was known yet, so there was no table. This has to come before the key is appended,
    // or the text would be a table with a key and no columns.
    if (count == 0) return {};
    // The key columns belong to the first version of their table, so they are present whenever
    // this point is reached. A key column added later would break the older CREATE texts.
    sql += "PRIMARY KEY (";
    for (std::size_t i = 0; i < table.primaryKey.size(); ++i) {
        sql += QByteArray(i ? ", " : "") + '"' + table.primaryKey[i] + '"';
    }
    return sql + "))";
}

// A value for a column, the same each time: what the fixture writes and the test expects.
QByteArray sampleLiteral(const ColumnDef& c) {
    // The texts are SQL literals in the form SQLite's quote() prints, so one string can go into
    // the INSERT and be compared with what is read back. The boolean is 1 because the default is
    // 0: a value lost in the upgrade would show.
    switch (c.type) {
        case SqlType::Boolean:
            return "1";
        case SqlType::Integer:
            // This is 2^32 + 5, so a value cut to 32 bits would come back as 5.
            return "4294967301";  // above 2^32: the columns hold 64-bit integers
        case SqlType::Text:
            // The column name makes the texts differ within a row, so swapped columns are noticed,
            // and the check mark takes the value through UTF-8. For title the literal is 'title
            // ✓'. The names hold no single quote, so nothing has to be escaped.
            return QByteArray("'") + c.name + " ✓'";
    }
    return {};
}

// Table name -> (column name -> definition text), tables and indexes of sqlite_master.
struct SchemaShape {
    // Keyed by name so that column order does not count. SQLite appends a column added by ALTER
    // TABLE at the end, while a new file has roles_json right after members_json.
    std::map<QString, std::map<QString, QString>> columns;
    // The parts of a CREATE TABLE text that are not columns, such as PRIMARY KEY ("chat_id",
    // "seq"), kept as whole texts for each table.
    std::map<QString, std::set<QString>> constraints;
    // Entries have the form name=sql, so an index with the right name but another definition still
    // counts as a difference.
    std::set<QString> indexes;
    bool operator==(const SchemaShape&) const = default;
};

// Splits the body of a CREATE TABLE text at its top-level commas.
QStringList topLevelParts(const QString& body) {
    // One pass that tracks the parenthesis depth and the open quote. The body "a" INTEGER CHECK
    // ("a" IN (0, 1)), PRIMARY KEY ("x", "y") gives two parts, since the commas in (0, 1) and
    // ("x", "y") stand at depth 2 and 1.
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (QChar ch : body) {
        // Inside quotes nothing but the matching quote counts, so commas and parentheses in a
        // default text do not split. A doubled quote closes and opens again at once, which leaves
        // the state right.
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
            // Skips the append below, so the separating comma ends up in neither part.
            continue;
        }
        current += ch;
    }
    // The last part has no comma after it and is added here. An empty body gives an empty list.
    if (!current.trimmed().isEmpty()) parts << current.trimmed();
    return parts;
}

// Reduces sqlite_master to a form in which an upgraded file and a new one can be compared
// directly. The definitions are compared as text, so an upgrade must write a column exactly as the
// CREATE statement does, spacing included.
SchemaShape shapeOf(RawDb& db) {
    SchemaShape shape;
    for (const QString& row :
         db.rows("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
        const QString type = row.section(QLatin1Char('|'), 0, 0);
        const QString name = row.section(QLatin1Char('|'), 1, 1);
        // Takes everything from the third field on, so a '|' inside the SQL text would not cut it
        // short.
        const QString sql = row.section(QLatin1Char('|'), 2);
        if (type == QLatin1String("index")) {
            shape.indexes.insert(name + QLatin1Char('=') + sql);
            continue;
        }
        // Keeps what lies between the first parenthesis and the last character. This relies on the
        // CREATE text ending with the closing parenthesis; a table option after it would leave a
        // stray piece in the last part.
        const QString body = sql.mid(sql.indexOf(QLatin1Char('(')) + 1).chopped(1);
        for (const QString& part : topLevelParts(body)) {
            // Columns are told from constraints by the leading double quote, so this needs
            // definitions that quote their column names. The name is the text between the first
            // two quotes.
            if (part.startsWith(QLatin1Char('"'))) {
                shape.columns[name][part.section(QLatin1Char('"'), 1, 1)] = part;
            } else {
                shape.constraints[name].insert(part);
            }
        }
    }
    return shape;
}

// The trivial query is awaited, so opening, with any creation or upgrade, is done when this
// returns. An error in it reaches the caller as an exception.
void openAndQuery(const QString& path) {
    auto connection = AppDatabase::openFile(path);
    test::awaitTask(connection->run([](SqliteSession& s) { s.prepare("SELECT 1").run(); }));
}

// Gives the text of the error, or an empty text when the query succeeds. The tests look for a
// phrase in the result, so an unexpected success fails them too.
QString openError(const QString& path) {
    auto connection = AppDatabase::openFile(path);
    try {
        test::awaitTask(connection->run([](SqliteSession& s) { s.prepare("SELECT 1").run(); }));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

}  // namespace

class TestSqliteSchema : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows, so a missing
    // directory is reported here and not as an odd database error.
    void init() { QVERIFY(dir_.isValid()); }

    void newFileHasTheSixTablesAtVersion17() {
        const QString path = dir_.filePath(QStringLiteral("new.sqlite"));
        openAndQuery(path);
        RawDb db(path);
        QCOMPARE(db.value("PRAGMA user_version"), QStringLiteral("17"));
        // The rowid order of sqlite_master shows the tables in the order they were created. The
        // filter on type leaves the indexes out.
        QCOMPARE(
            db.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
            (QStringList{"chats", "messages", "outbox", "media_local", "drafts", "sync_state"}));
        for (const char* table :
             {"chats", "messages", "outbox", "media_local", "drafts", "sync_state"}) {
            QCOMPARE(db.value(QByteArray("SELECT count(*) FROM \"") + table + '"'),
                     QStringLiteral("0"));
        }
        // The exact definitions, as the file format fixes them.
        const QStringList sql =
            db.rows("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        // value() gives an empty text for a position that does not exist, so a missing table fails
        // the comparison without an out-of-range access. The match is exact: reordering columns in
        // a definition fails here even though shapeOf() would ignore it.
        QCOMPARE(sql.value(0),
                 QStringLiteral(
                     "CREATE TABLE \"chats\" (\"id\" TEXT NOT NULL, \"type\" TEXT NOT NULL, "
                     "\"title\" TEXT NOT NULL DEFAULT '', \"members_json\" TEXT NOT NULL "
                     "DEFAULT '[]', \"roles_json\" TEXT NOT NULL DEFAULT '{}', \"last_seq\" "
                     "INTEGER NOT NULL DEFAULT 0, \"last_read_seq\" INTEGER NOT NULL DEFAULT 0, "
                     "\"peer_last_read_seq\" INTEGER NOT NULL DEFAULT 0, \"unread_count\" "
                     "INTEGER NOT NULL DEFAULT 0, \"last_message_json\" TEXT NULL, "
                     "\"last_activity_ms\" INTEGER NULL, \"pinned_seq\" INTEGER NULL, "
                     "\"username\" TEXT NULL, \"subscriber_count\" INTEGER NOT NULL DEFAULT 0, "
                     "\"my_role\" TEXT NULL, \"created_by\" TEXT NULL, \"avatar_key\" TEXT NULL, "
                     "\"pinned\" INTEGER NOT NULL DEFAULT 0 CHECK (\"pinned\" IN (0, 1)), "
                     "\"muted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"muted\" IN (0, 1)), "
                     "\"archived\" INTEGER NOT NULL DEFAULT 0 CHECK (\"archived\" IN (0, 1)), "
                     "PRIMARY KEY (\"id\"))"));
        QCOMPARE(sql.value(1),
                 QStringLiteral(
                     "CREATE TABLE \"messages\" (\"chat_id\" TEXT NOT NULL, \"seq\" INTEGER NOT "
                     "NULL, \"sender_id\" TEXT NOT NULL, \"kind\" TEXT NOT NULL DEFAULT 'text', "
                     "\"content\" TEXT NOT NULL DEFAULT '', \"reply_to_seq\" INTEGER NULL, "
                     "\"created_at_ms\" INTEGER NOT NULL, \"edited_at_ms\" INTEGER NULL, "
                     "\"deleted_at_ms\" INTEGER NULL, \"client_msg_id\" TEXT NULL, "
                     "\"server_id\" TEXT NULL, \"status\" TEXT NOT NULL DEFAULT 'sent', "
                     "\"poll_id\" TEXT NULL, \"reactions_json\" TEXT NULL, \"read_count\" "
                     "INTEGER NOT NULL DEFAULT 0, \"hidden_locally\" INTEGER NOT NULL DEFAULT 0 "
                     "CHECK (\"hidden_locally\" IN (0, 1)), PRIMARY KEY (\"chat_id\", \"seq\"))"));
        QCOMPARE(sql.value(2),
                 QStringLiteral(
                     "CREATE TABLE \"outbox\" (\"client_msg_id\" TEXT NOT NULL, \"chat_id\" TEXT "
                     "NOT NULL, \"content\" TEXT NOT NULL, \"reply_to_seq\" INTEGER NULL, "
                     "\"created_at_ms\" INTEGER NOT NULL, \"status\" TEXT NOT NULL DEFAULT "
                     "'pending', \"kind\" TEXT NOT NULL DEFAULT 'text', \"local_path\" TEXT NULL, "
                     "\"thumb_path\" TEXT NULL, \"mime\" TEXT NULL, \"width\" INTEGER NULL, "
                     "\"height\" INTEGER NULL, \"size\" INTEGER NULL, \"duration_ms\" INTEGER "
                     "NULL, \"thumb_size\" INTEGER NULL, \"caption\" TEXT NULL, \"name\" TEXT "
                     "NULL, \"attachment_id\" TEXT NULL, \"forwarded_from_json\" TEXT NULL, "
                     "\"media_group_id\" TEXT NULL, PRIMARY KEY (\"client_msg_id\"))"));
        QCOMPARE(sql.value(3), QStringLiteral("CREATE TABLE \"media_local\" (\"key\" TEXT NOT "
                                              "NULL, \"local_path\" TEXT NULL, \"thumb_path\" "
                                              "TEXT NULL, PRIMARY KEY (\"key\"))"));
        QCOMPARE(sql.value(4), QStringLiteral("CREATE TABLE \"drafts\" (\"chat_id\" TEXT NOT "
                                              "NULL, \"content\" TEXT NOT NULL, "
                                              "\"updated_at_ms\" INTEGER NOT NULL, PRIMARY KEY "
                                              "(\"chat_id\"))"));
        QCOMPARE(sql.value(5), QStringLiteral("CREATE TABLE \"sync_state\" (\"chat_id\" TEXT "
                                              "NOT NULL, \"upd_cursor_ms\" INTEGER NOT NULL "
                                              "DEFAULT 0, PRIMARY KEY (\"chat_id\"))"));
    }

    void booleanColumnsAcceptOnlyZeroAndOne() {
        const QString path = dir_.filePath(QStringLiteral("bool.sqlite"));
        openAndQuery(path);
        RawDb db(path);
        // id and type are the two columns of chats without a default that may not be NULL, so a
        // row needs no more than these.
        db.exec("INSERT INTO chats (id, type, muted) VALUES ('a', 'dialog', 1)");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 db.exec("INSERT INTO chats (id, type, muted) VALUES ('b', "
                                         "'dialog', 2)"));
        // The refused row is not there; the count of 1 is the first insert.
        QCOMPARE(db.value("SELECT count(*) FROM chats"), QStringLiteral("1"));
    }

    void olderFileUpgradesWithRowsIntact_data() {
        QTest::addColumn<int>("version");
        // One run for each version before 17. A file already at 17 is the subject of
        // currentFileIsNotWritten().
        for (int v = 1; v <= 16; ++v) QTest::addRow("version %d", v) << v;
    }

    // Plays an old client: it creates the tables of that version, puts one row with sample values
    // in each, and stamps the version. After the upgrade it checks each value and then the schema
    // against that of a new file.
    void olderFileUpgradesWithRowsIntact() {
        QFETCH(int, version);
        const QString path = dir_.filePath(QStringLiteral("v%1.sqlite").arg(version));
        {
            // The inner block closes this handle before AppDatabase opens the same file, so no
            // second connection is in the way of the upgrade.
            RawDb db(path);
            for (const TableDef* table : allTables()) {
                const QByteArray create = createAtVersion(*table, version);
                if (create.isEmpty()) continue;
                db.exec(create);
                QByteArray names, values;
                for (const auto& c : table->columns) {
                    // Must leave out the same columns as createAtVersion(), or the INSERT would
                    // name one the table does not have.
                    if (addedIn(table->name, c.name) > version) continue;
                    names += QByteArray(names.isEmpty() ? "" : ", ") + '"' + c.name + '"';
                    values += QByteArray(values.isEmpty() ? "" : ", ") + sampleLiteral(c);
                }
                db.exec(QByteArray("INSERT INTO \"") + table->name + "\" (" + names + ") VALUES (" +
                        values + ")");
            }
            // SQLite starts a file at user_version 0, so the number has to be written for the
            // upgrade to begin at the right step.
            db.exec("PRAGMA user_version = " + QByteArray::number(version));
        }

        openAndQuery(path);

        RawDb upgraded(path);
        QCOMPARE(upgraded.value("PRAGMA user_version"), QStringLiteral("17"));
        for (const TableDef* table : allTables()) {
            // An empty CREATE text means the table did not exist at that version. From version 12,
            // messages must still hold its row, while drafts, added at 13, must be there and
            // empty.
            const bool existed = !createAtVersion(*table, version).isEmpty();
            QCOMPARE(upgraded.value(QByteArray("SELECT count(*) FROM \"") + table->name + '"'),
                     existed ? QStringLiteral("1") : QStringLiteral("0"));
            if (!existed) continue;
            for (const auto& c : table->columns) {
                // quote() prints the value as an SQL literal, which keeps NULL apart from an empty
                // text and matches the form of sampleLiteral().
                const QString stored = upgraded.value(QByteArray("SELECT quote(\"") + c.name +
                                                      "\") FROM \"" + table->name + '"');
                const bool old = addedIn(table->name, c.name) <= version;
                // A column the old file had must keep its sample; a newer one must hold its
                // default, or NULL when it has none. From version 3, roles_json keeps its sample,
                // pinned_seq is NULL and subscriber_count is 0.
                const QByteArray expected =
                    old ? sampleLiteral(c) : QByteArray(c.defaultSql ? c.defaultSql : "NULL");
                QVERIFY2(stored == QString::fromUtf8(expected),
                         qPrintable(QStringLiteral("%1.%2: %3").arg(table->name, c.name, stored)));
            }
        }

        // The values alone would not show a missing index or a lost CHECK, so the schema is
        // compared with a file created from nothing. The version is in the name because a file
        // left by an earlier row would not be new.
        const QString fresh = dir_.filePath(QStringLiteral("fresh%1.sqlite").arg(version));
        openAndQuery(fresh);
        RawDb freshDb(fresh);
        QVERIFY(shapeOf(upgraded) == shapeOf(freshDb));
    }

    // SELECT * returns columns in the order of the file, and in an upgraded file the added ones
    // come last. Reading by position would put values into the wrong fields; this shows that
    // mapRow() goes by name.
    void upgradedChatRowReadsByName() {
        const QString path = dir_.filePath(QStringLiteral("v1read.sqlite"));
        {
            RawDb db(path);
            for (const TableDef* table : allTables()) {
                const QByteArray create = createAtVersion(*table, 1);
                if (!create.isEmpty()) db.exec(create);
            }
            db.exec("INSERT INTO chats (id, type, title, last_seq) VALUES ('c1', 'group', 'T', 9)");
            db.exec("PRAGMA user_version = 1");
        }
        auto connection = AppDatabase::openFile(path);
        const ChatRow row = test::awaitTask(connection->run([](SqliteSession& s) {
            auto stmt = s.prepare("SELECT * FROM chats");
            if (!stmt.step()) throw std::runtime_error("no row");
            // The row is built inside the task, while the statement and its session are still in
            // use, and is handed out as a value.
            return mapRow<ChatRow>(stmt);
        }));
        QCOMPARE(row.id, QStringLiteral("c1"));
        QCOMPARE(row.title, QStringLiteral("T"));
        QCOMPARE(row.lastSeq, 9);
        // The version 1 file had none of the columns checked from here on, so these are the
        // defaults the upgrade filled in.
        QCOMPARE(row.rolesJson, QStringLiteral("{}"));
        QCOMPARE(row.subscriberCount, 0);
        QVERIFY(!row.pinned && !row.muted && !row.archived);
        QVERIFY(!row.pinnedSeq && !row.username && !row.myRole && !row.createdBy && !row.avatarKey);
    }

    // Opening a file that is already current must not change a byte, not even by writing the same
    // version again. The first call creates the file, the second is the one under test.
    void currentFileIsNotWritten() {
        const QString path = dir_.filePath(QStringLiteral("current.sqlite"));
        openAndQuery(path);
        const QByteArray before = test::fileBytes(path);
        openAndQuery(path);
        QCOMPARE(test::fileBytes(path), before);
    }

    // The lookups by client id and poll id (confirming an own message, acknowledgements, poll
    // updates) search an index, also in a current file written before the indexes existed.
    void clientIdAndPollLookupsUseAnIndex_data() {
        QTest::addColumn<bool>("writtenWithoutIndexes");
        QTest::newRow("new file") << false;
        QTest::newRow("current file without them") << true;
    }

    void clientIdAndPollLookupsUseAnIndex() {
        QFETCH(bool, writtenWithoutIndexes);
        const QString path =
            dir_.filePath(QStringLiteral("indexes%1.sqlite").arg(int(writtenWithoutIndexes)));
        if (writtenWithoutIndexes) {
            RawDb db(path);
            // Creates the tables and stamps 17, so no version step is due when the file is opened.
            // The indexes must therefore be added by the opening itself.
            for (const TableDef* table : allTables()) db.exec(table->createSql());
            db.exec(
                "INSERT INTO messages (chat_id, seq, sender_id, created_at_ms, client_msg_id) "
                "VALUES ('c', 1, 'u', 5, 'X')");
            db.exec("PRAGMA user_version = 17");
        }
        openAndQuery(path);
        RawDb db(path, true);
        for (const QByteArray& sql :
             {QByteArray("DELETE FROM messages WHERE client_msg_id = ? AND seq < 0"),
              QByteArray("SELECT * FROM messages WHERE client_msg_id = ? LIMIT 1"),
              QByteArray("SELECT * FROM messages WHERE poll_id = ? LIMIT 1")}) {
            // EXPLAIN QUERY PLAN describes the statement without running it. The parameters can
            // stay unbound, and the DELETE removes nothing, which the count at the end relies on.
            const QString plan = db.rows("EXPLAIN QUERY PLAN " + sql).join(QLatin1Char('\n'));
            // The indexes by name: the primary key's own index cannot serve these.
            QVERIFY2(plan.contains(QStringLiteral("USING INDEX messages_")),
                     qPrintable(QString::fromUtf8(sql) + QStringLiteral(": ") + plan));
        }
        QCOMPARE(db.value("SELECT count(*) FROM messages"),
                 writtenWithoutIndexes ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void newerFileIsRefusedUntouched_data() {
        // 18 is the first version past the current one and 40 is far beyond it. A negative number
        // is no known version either and must be refused with the same wording.
        QTest::addColumn<int>("version");
        QTest::newRow("18") << 18;
        QTest::newRow("40") << 40;
        QTest::newRow("negative") << -3;
    }

    void newerFileIsRefusedUntouched() {
        QFETCH(int, version);
        const QString path = dir_.filePath(QStringLiteral("newer%1.sqlite").arg(version));
        {
            RawDb db(path);
            for (const TableDef* table : allTables()) db.exec(table->createSql());
            // Adds something the current definitions do not know, with a row beside it, as a later
            // client might have left.
            db.exec("ALTER TABLE chats ADD COLUMN \"future\" TEXT NULL");
            db.exec("INSERT INTO chats (id, type) VALUES ('x', 'dialog')");
            db.exec("PRAGMA user_version = " + QByteArray::number(version));
        }
        // Taken after the block has closed the writer, so the bytes include all of its changes.
        const QByteArray before = test::fileBytes(path);
        const QString error = openError(path);
        QVERIFY2(error.contains(QString::number(version)), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("left unchanged")));
        QCOMPARE(test::fileBytes(path), before);
        // SQLite puts its rollback journal beside the file under this name. One left behind would
        // mean that a write had been started.
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void failedUpgradeLeavesTheFileAsItWas() {
        // A version 8 file that already holds outbox.name: step 9 fails on the duplicate column.
        const QString path = dir_.filePath(QStringLiteral("broken.sqlite"));
        {
            RawDb db(path);
            for (const TableDef* table : allTables()) {
                const QByteArray create = createAtVersion(*table, 8);
                if (!create.isEmpty()) db.exec(create);
            }
            db.exec("ALTER TABLE outbox ADD COLUMN \"name\" TEXT NULL");
            db.exec("INSERT INTO chats (id, type) VALUES ('c', 'dialog')");
            db.exec("PRAGMA user_version = 8");
        }
        const QByteArray before = test::fileBytes(path);
        const QString error = openError(path);
        // Pins the cause: without this the test could pass on some other error that came before
        // the step in question.
        QVERIFY2(error.contains(QStringLiteral("duplicate column")), qPrintable(error));
        QCOMPARE(test::fileBytes(path), before);
        RawDb db(path);
        QCOMPARE(db.value("PRAGMA user_version"), QStringLiteral("8"));
        // drafts would come with step 13, so its absence shows that the steps after the failed one
        // did not run either.
        QCOMPARE(db.value("SELECT count(*) FROM sqlite_master WHERE name = 'drafts'"),
                 QStringLiteral("0"));
    }

    void fileThatIsNotADatabaseFails() {
        const QString path = dir_.filePath(QStringLiteral("garbage.sqlite"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The content has to be there: SQLite takes an empty file for a new database, but
            // refuses one whose first bytes are not its header.
            file.write(QByteArray(4096, 'x'));
        }
        const QByteArray before = test::fileBytes(path);
        const QString error = openError(path);
        QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));
        QCOMPARE(test::fileBytes(path), before);
    }

    void openingFailureRepeatsForEveryStatement() {
        // SQLite does not create missing directories, so this path cannot be opened. openFile()
        // itself has to return normally; the failure is expected from the statements.
        auto connection = AppDatabase::openFile(dir_.filePath(QStringLiteral("no/such/dir/x.db")));
        // The second round shows that the error is not used up by the first caller: a later
        // statement must get it too, and not run on a connection that was never opened.
        for (int i = 0; i < 2; ++i) {
            QVERIFY_THROWS_EXCEPTION(
                SqliteError,
                test::awaitTask(connection->run([](SqliteSession& s) { s.exec("SELECT 1"); })));
        }
    }

private:
    // Removed with everything in it when the test object is destroyed. It lives as long as the
    // object, so files of earlier tests are still there for later ones.
    QTemporaryDir dir_;
};

// Supplies a main() with a QCoreApplication, so the test has an event loop but needs no display.
QTEST_GUILESS_MAIN(TestSqliteSchema)
#include "test_sqlite_schema.moc"
