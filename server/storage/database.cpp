#include "storage/database.h"

#include "storage/schema.h"

#include <sqlite3.h>

#include <exception>
#include <stdexcept>

namespace veltro::server {

namespace {
[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}
}  // namespace

Statement::Statement(Database& db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        fail(db.handle(), "prepare");
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(const QVariant& value) {
    const int i = nextIndex_++;
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, i);
    } else {
        switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt_, i, value.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt_, i, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; `bytes` is
                // destroyed at the end of this case, long before the statement is stepped.
                rc = sqlite3_bind_blob64(stmt_, i, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray utf8 = value.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt_, i, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        }
    }
    if (rc != SQLITE_OK) fail(db_.handle(), "bind");
    return *this;
}

bool Statement::next() {
    // Stepping a finished statement again would make SQLite reset it and run it a second time, so
    // an INSERT would insert twice. A failed step also counts as finished.
    if (done_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    if (rc != SQLITE_DONE) fail(db_.handle(), "step");
    return false;
}

void Statement::run() {
    while (next()) {
    }
}

// SQL NULL reads as 0 here and in real(); call isNull() first where the difference matters.
qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}
bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString Statement::text(int column) const {
    // The text is fetched before its length, because the fetch may convert the value and change
    // the byte count. A null pointer gives a null QString.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArray Statement::blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return data ? QByteArray(data, sqlite3_column_bytes(stmt_, column)) : QByteArray();
}

Database::~Database() {
    // sqlite3_close refuses while prepared statements exist, so each Statement has to be destroyed
    // before its Database.
    if (db_) sqlite3_close(db_);
}

bool Database::open(const QString& path, QString* error) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails: the message is read from it
        // first, then it is closed.
        if (error)
            *error = QStringLiteral("cannot open database %1: %2").arg(path, sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    try {
        // SQLite keeps this setting per connection, and the ON DELETE CASCADE clauses of the
        // schema do nothing without it.
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA journal_mode = WAL");
        createSchema();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void Database::createSchema() {
    char* message = nullptr;
    // sqlite3_exec runs the whole list of statements; a Statement would prepare only the first
    // one.
    if (sqlite3_exec(db_, kSchemaSql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "schema";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
    upgradeOlderFile();
}

bool Database::hasColumn(const char* table, const char* column) {
    return scalar("SELECT 1 FROM pragma_table_info(?) WHERE name = ?",
                  {QString::fromLatin1(table), QString::fromLatin1(column)})
        .has_value();
}

// CREATE TABLE IF NOT EXISTS leaves the tables of an older file as they were.
void Database::upgradeOlderFile() {
    // Runs after the schema script, so a new file already has the column and skips this block. In
    // an older file, the upload with id 7 gets attachment_id '7'.
    if (!hasColumn("media", "attachment_id")) {
        exec("ALTER TABLE media ADD COLUMN attachment_id TEXT");
        // The uploads keep the ids that messages and profiles already refer to.
        exec("UPDATE media SET attachment_id = CAST(id AS TEXT)");
    }
    // Created here and not in the schema script: on an older file that script runs before the
    // column exists, and the index would fail there.
    exec("CREATE UNIQUE INDEX IF NOT EXISTS media_attachment_id ON media(attachment_id)");
    // randomblob is evaluated for each row, so every old token gets its own 32 hex digits.
    if (!hasColumn("refresh_tokens", "session_id")) {
        exec("ALTER TABLE refresh_tokens ADD COLUMN session_id TEXT");
        // Each sign-in stored before sessions existed becomes a session of its own.
        exec("UPDATE refresh_tokens SET session_id = lower(hex(randomblob(16)))");
    }
}

void Database::exec(const char* sql, std::initializer_list<QVariant> values) {
    Statement st(*this, sql);
    for (const auto& v : values) st.bind(v);
    st.run();
}

std::optional<qint64> Database::scalar(const char* sql, std::initializer_list<QVariant> values) {
    Statement st(*this, sql);
    for (const auto& v : values) st.bind(v);
    // No row and a NULL in the first column both give nullopt; rows after the first are not read.
    if (st.next() && !st.isNull(0)) return st.integer(0);
    return std::nullopt;
}

qint64 Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}
int Database::changes() const {
    return sqlite3_changes(db_);
}

void Database::begin() {
    // IMMEDIATE takes the write lock now and not at the first write, so a clash with another
    // writer shows up before any work is done. SQLite does not nest BEGIN, so a second Transaction
    // on the same Database throws in its constructor.
    exec("BEGIN IMMEDIATE");
}
void Database::commit() {
    exec("COMMIT");
}
void Database::rollback() {
    exec("ROLLBACK");
}

// Remembers how many exceptions are in flight at the start. One begun during unwinding sees 1 here
// and 1 at its end, so it commits; only a rise, say from 1 to 2, means its own scope failed.
Transaction::Transaction(Database& db) : db_(db), exceptions_(std::uncaught_exceptions()) {
    db_.begin();
}

Transaction::~Transaction() {
    if (done_) return;
    // An exception leaving a destructor would end the process, so errors stop here. Call commit()
    // where the caller has to learn that COMMIT failed.
    try {
        if (std::uncaught_exceptions() > exceptions_) {
            db_.rollback();
        } else {
            db_.commit();
        }
    } catch (...) {
    }
}

void Transaction::commit() {
    // Set before COMMIT runs, so the destructor issues no second COMMIT or ROLLBACK.
    done_ = true;
    db_.commit();
}

}  // namespace veltro::server
