/*
 * Describes the tables of the chat database and brings a file up to the current schema version.
 * The column lists expand into TableDef objects, which generate the SQL both for new tables and
 * for added columns, so a fresh and an upgraded file draw on the same definitions. prepare is the
 * entry point: it reads the stored version, creates or upgrades the tables, adds the indexes and
 * records the new version in one transaction.
 */
#include "features/chats/data/local/sqlite_schema.h"

#include "features/chats/data/local/sqlite_connection.h"

#include <cstring>

namespace veltro {

namespace {

// Expands the same column lists as the records in sqlite_rows.h, which keeps both in one order.
// validateIntegrity pairs members with columns by position and depends on that.
#define VELTRO_COLUMN_DEF(field, sql, kind, nullable, dflt) \
    ColumnDef{sql, #field, SqlType::kind, nullable, dflt},

// Quoting lets a name coincide with an SQL keyword, as the media_local column "key" does.
QByteArray quoted(const char* name) {
    return '"' + QByteArray(name) + '"';
}

}  // namespace

// Builds the column clause shared by CREATE TABLE and ADD COLUMN. A non-nullable Boolean x with
// default 0 gives "x" INTEGER NOT NULL DEFAULT 0 CHECK ("x" IN (0, 1)).
QByteArray ColumnDef::definition() const {
    QByteArray sql = quoted(name);
    sql += type == SqlType::Text ? " TEXT" : " INTEGER";
    sql += nullable ? " NULL" : " NOT NULL";
    if (defaultSql) sql += QByteArray(" DEFAULT ") + defaultSql;
    if (type == SqlType::Boolean) sql += " CHECK (" + quoted(name) + " IN (0, 1))";
    return sql;
}

// Compares the characters, since equal literals need not share an address. An unknown name gives
// nullptr, which callers must expect unless the name comes from the table's own list.
const ColumnDef* TableDef::column(const char* sqlName) const {
    for (const auto& c : columns) {
        if (std::strcmp(c.name, sqlName) == 0) return &c;
    }
    return nullptr;
}

bool TableDef::isKey(const ColumnDef& c) const {
    for (const char* key : primaryKey) {
        if (std::strcmp(key, c.name) == 0) return true;
    }
    return false;
}

QByteArray TableDef::createSql() const {
    QByteArray sql = "CREATE TABLE IF NOT EXISTS " + quoted(name) + " (";
    // Each column can end in a comma because the PRIMARY KEY clause always follows.
    for (const auto& c : columns) sql += c.definition() + ", ";
    sql += "PRIMARY KEY (";
    for (std::size_t i = 0; i < primaryKey.size(); ++i) {
        if (i) sql += ", ";
        sql += quoted(primaryKey[i]);
    }
    sql += "));";
    return sql;
}

// SQLite has no IF NOT EXISTS for ADD COLUMN, so running this twice on a file fails; the version
// check in upgrade prevents that. SQLite also requires a non-NULL default when the added column is
// NOT NULL.
QByteArray TableDef::addColumnSql(const char* sqlName) const {
    const ColumnDef* c = column(sqlName);
    if (!c) throw SqliteError(0, QStringLiteral("no column %1.%2").arg(name, sqlName));
    return "ALTER TABLE " + quoted(name) + " ADD COLUMN " + c->definition() + ";";
}

const TableDef& chatsTable() {
    static const TableDef table{"chats", {VELTRO_CHATS_COLUMNS(VELTRO_COLUMN_DEF)}, {"id"}};
    return table;
}

// The key is the pair, so the same seq may occur in different chats, and its index serves lookups
// by chat and then by seq.
const TableDef& messagesTable() {
    static const TableDef table{
        "messages", {VELTRO_MESSAGES_COLUMNS(VELTRO_COLUMN_DEF)}, {"chat_id", "seq"}};
    return table;
}

const TableDef& outboxTable() {
    static const TableDef table{
        "outbox", {VELTRO_OUTBOX_COLUMNS(VELTRO_COLUMN_DEF)}, {"client_msg_id"}};
    return table;
}

const TableDef& mediaLocalTable() {
    static const TableDef table{
        "media_local", {VELTRO_MEDIA_LOCAL_COLUMNS(VELTRO_COLUMN_DEF)}, {"key"}};
    return table;
}

const TableDef& draftsTable() {
    static const TableDef table{"drafts", {VELTRO_DRAFTS_COLUMNS(VELTRO_COLUMN_DEF)}, {"chat_id"}};
    return table;
}

const TableDef& syncStateTable() {
    static const TableDef table{
        "sync_state", {VELTRO_SYNC_STATE_COLUMNS(VELTRO_COLUMN_DEF)}, {"chat_id"}};
    return table;
}

// createAll works from this list, so a new table has to be added here for fresh files and as a
// CreateTable step for existing ones.
const std::vector<const TableDef*>& allTables() {
    static const std::vector<const TableDef*> tables{&chatsTable(),  &messagesTable(),
                                                     &outboxTable(), &mediaLocalTable(),
                                                     &draftsTable(), &syncStateTable()};
    return tables;
}

namespace schema {

namespace {

struct Step {
    enum Kind { CreateTable, AddColumn } kind;
    const TableDef& (*table)();
    const char* column;  // for AddColumn
};

// What each version added to the one before it, in the order in which it ran.
const std::vector<std::pair<int, std::vector<Step>>>& steps() {
    using S = Step;
    // Versions must stay in ascending order, as upgrade runs them from top to bottom; version 1 is
    // the starting point and has no entry. A CreateTable step uses the current column list, so a
    // later AddColumn for a column already in that list would fail as a duplicate on files that
    // run both steps.
    static const std::vector<std::pair<int, std::vector<Step>>> all{
        {2,
         {{S::CreateTable, mediaLocalTable, nullptr},
          {S::AddColumn, outboxTable, "kind"},
          {S::AddColumn, outboxTable, "local_path"},
          {S::AddColumn, outboxTable, "thumb_path"},
          {S::AddColumn, outboxTable, "mime"},
          {S::AddColumn, outboxTable, "width"},
          {S::AddColumn, outboxTable, "height"},
          {S::AddColumn, outboxTable, "size"},
          {S::AddColumn, outboxTable, "duration_ms"},
          {S::AddColumn, outboxTable, "thumb_size"},
          {S::AddColumn, outboxTable, "caption"},
          {S::AddColumn, outboxTable, "attachment_id"}}},
        {3, {{S::AddColumn, chatsTable, "roles_json"}, {S::AddColumn, messagesTable, "poll_id"}}},
        {4, {{S::AddColumn, chatsTable, "peer_last_read_seq"}}},
        {5, {{S::AddColumn, messagesTable, "reactions_json"}}},
        {6, {{S::AddColumn, outboxTable, "forwarded_from_json"}}},
        {7, {{S::AddColumn, chatsTable, "pinned_seq"}}},
        {8,
         {{S::AddColumn, chatsTable, "username"},
          {S::AddColumn, chatsTable, "subscriber_count"},
          {S::AddColumn, chatsTable, "my_role"}}},
        {9, {{S::AddColumn, outboxTable, "name"}}},
        {10, {{S::AddColumn, outboxTable, "media_group_id"}}},
        {11,
         {{S::AddColumn, chatsTable, "pinned"},
          {S::AddColumn, chatsTable, "muted"},
          {S::AddColumn, chatsTable, "archived"}}},
        {12, {{S::AddColumn, messagesTable, "read_count"}}},
        {13, {{S::CreateTable, draftsTable, nullptr}}},
        {14, {{S::CreateTable, syncStateTable, nullptr}}},
        {15, {{S::AddColumn, chatsTable, "created_by"}}},
        {16, {{S::AddColumn, chatsTable, "avatar_key"}}},
        {17, {{S::AddColumn, messagesTable, "hidden_locally"}}},
    };
    return all;
}

}  // namespace

void createAll(SqliteSession& session) {
    for (const TableDef* table : allTables()) session.exec(table->createSql());
}

// Runs the steps of each version above the stored one. From 15, for example, it adds avatar_key to
// chats and then hidden_locally to messages. The target is not consulted, so steps() must not go
// beyond kVersion.
void upgrade(SqliteSession& session, qint64 from, qint64 /*to*/) {
    for (const auto& [version, statements] : steps()) {
        if (from >= version) continue;
        for (const Step& step : statements) {
            session.exec(step.kind == Step::CreateTable ? step.table().createSql()
                                                        : step.table().addColumnSql(step.column));
        }
    }
}

// Needs the tables and columns in their current form, since poll_id is missing from messages
// before version 3. IF NOT EXISTS goes by the index name alone, so a changed definition under an
// old name would not reach existing files.
void createIndexes(SqliteSession& session) {
    // Confirming an own message deletes its pending copy by client id, in every chat; the
    // acknowledgement and the poll lookups search the same way. Without these, each of those
    // writes scans the whole message table.
    session.exec(
        "CREATE INDEX IF NOT EXISTS \"messages_client_msg_id\" ON \"messages\" "
        "(\"client_msg_id\") WHERE \"client_msg_id\" IS NOT NULL;"
        "CREATE INDEX IF NOT EXISTS \"messages_poll_id\" ON \"messages\" (\"poll_id\") "
        "WHERE \"poll_id\" IS NOT NULL;"
        // The chat list is read in this order at every start; without it, every row is first
        // copied into a sorter.
        "CREATE INDEX IF NOT EXISTS \"chats_last_activity\" ON \"chats\" (\"last_activity_ms\");");
}

void prepare(SqliteSession& session) {
    const qint64 stored = session.userVersion();
    // Checked before anything is written, so that a file from a newer schema is refused untouched.
    if (stored > kVersion || stored < 0) {
        throw SqliteError(0, QStringLiteral("database schema version %1 is not one this client "
                                            "can use (it knows versions up to %2); the file is "
                                            "left unchanged")
                                 .arg(stored)
                                 .arg(kVersion));
    }
    // Table changes and the version number are both transactional in SQLite, so they are committed
    // together and a file cannot claim a version whose columns it lacks.
    session.transaction([&] {
        // SQLite reports user version 0 for a file in which none was set, so 0 stands for a new
        // database and gets the current tables directly, without the upgrade steps.
        if (stored == 0) {
            createAll(session);
        } else if (stored < kVersion) {
            upgrade(session, stored, kVersion);
        }
        // Also on a current file written before the indexes existed; where they are there
        // already, nothing in the file changes.
        createIndexes(session);
        // Skipped on a current file, so that opening it does not write the version again.
        if (stored != kVersion) session.setUserVersion(kVersion);
    });
}

}  // namespace schema

}  // namespace veltro
