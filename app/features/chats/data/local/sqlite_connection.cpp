/*
 * Runs SQLite on one dedicated thread, which opens the file, applies the schema routine and then
 * takes jobs from a queue guarded by a mutex. A job receives the session, or a null session with
 * the opening error, and draws cached statements from it; their failures are thrown as
 * SqliteError. The outcome returns through the QObject that replyContext() picked on the awaiting
 * thread. Destroying the connection lets the queued jobs finish before the thread is joined.
 */
#include "features/chats/data/local/sqlite_connection.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

namespace veltro {

namespace {

QString sqliteMessage(sqlite3* db, int rc) {
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(text ? text : sqlite3_errstr(rc));
}

}  // namespace

SqliteError::SqliteError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code) {}

bool SqliteError::isLockContention() const {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff gives 5, SQLITE_BUSY.
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SqliteError::isCorruption() const {
    const int primary = code_ & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// ---- SqliteStatement ----------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

SqliteStatement::~SqliteStatement() {
    // The session's cache owns the statement, so it is reset rather than finalized. An unfinished
    // read would otherwise keep its lock, and old parameters would leak into the next use.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void SqliteStatement::fail(int rc) const {
    // The code comes from the connection's last failure, so no other SQLite call may come between
    // the failing one and this.
    throw SqliteError(sqlite3_extended_errcode(db_), sqliteMessage(db_, rc));
}

void SqliteStatement::bind(int index, const SqlValue& value) {
    if (const auto* i = std::get_if<qint64>(&value)) {
        bind(index, *i);
    } else if (const auto* s = std::get_if<QString>(&value)) {
        bind(index, *s);
    } else {
        bindNull(index);
    }
}

void SqliteStatement::bind(int index, qint64 value) {
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) fail(rc);
}

// The length is given in bytes: "abc" passes 6. SQLITE_TRANSIENT makes SQLite copy the text, so
// the string may be gone before step() runs.
void SqliteStatement::bind(int index, const QString& value) {
    // UTF-16 in host order avoids a conversion; SQLite stores the database's encoding.
    const int rc =
        sqlite3_bind_text16(stmt_, index, value.utf16(),
                            static_cast<int>(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(rc);
}

void SqliteStatement::bindNull(int index) {
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) fail(rc);
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(rc);
}

void SqliteStatement::run() {
    // Rows that do appear are stepped over and discarded.
    while (step()) {
    }
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

int SqliteStatement::columnIndex(const QByteArray& name) const {
    const int count = sqlite3_column_count(stmt_);
    for (int i = 0; i < count; ++i) {
        // The comparison is case-sensitive, and the first of several equally named columns wins.
        if (name == sqlite3_column_name(stmt_, i)) return i;
    }
    return -1;
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QString SqliteStatement::text(int column) const {
    // The text must be fetched before its byte count, because fetching may convert the value to
    // UTF-8 and change its length. SQL NULL yields an empty string.
    const auto* data =
        static_cast<const char*>(static_cast<const void*>(sqlite3_column_text(stmt_, column)));
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return QString::fromUtf8(data, bytes);
}

SqlValue SqliteStatement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER:
            return integer(column);
        // Floating-point values and blobs also end up here and are read as text.
        default:
            return text(column);
    }
}

// ---- SqliteSession ------------------------------------------------------------------------

SqliteSession::~SqliteSession() {
    // Statements go first, since sqlite3_close() refuses to close a connection that still has any.
    for (sqlite3_stmt* stmt : std::as_const(cache_)) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

SqliteStatement SqliteSession::prepare(const QByteArray& sql) {
    auto found = cache_.constFind(sql);
    // Two live wrappers for the same text would share one cursor and one set of parameters, so the
    // first must leave scope before the text is prepared again.
    if (found != cache_.constEnd()) return SqliteStatement(db_, *found);
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled; exec() handles several.
    const int rc = sqlite3_prepare_v3(db_, sql.constData(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteError(sqlite3_extended_errcode(db_), sqliteMessage(db_, rc));
    }
    cache_.insert(sql, stmt);
    return SqliteStatement(db_, stmt);
}

void SqliteSession::exec(const QByteArray& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw SqliteError(sqlite3_extended_errcode(db_), text);
    }
}

void SqliteSession::begin() {
    // IMMEDIATE takes the write lock at once, so a transaction never fails half-way on it.
    prepare("BEGIN IMMEDIATE").run();
    // Set only once BEGIN has succeeded. If it throws, the depth stays 0 and the next
    // transaction() starts afresh instead of joining one that does not exist.
    depth_ = 1;
}

void SqliteSession::commit() {
    // When COMMIT throws, transaction() catches it and calls rollback(), which clears the depth.
    prepare("COMMIT").run();
    depth_ = 0;
}

void SqliteSession::rollback() {
    depth_ = 0;
    // A failed statement may already have ended the transaction; then there is nothing to undo.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

qint64 SqliteSession::changes() const {
    return sqlite3_changes64(db_);
}

qint64 SqliteSession::userVersion() {
    auto stmt = prepare("PRAGMA user_version;");
    return stmt.step() ? stmt.integer(0) : 0;
}

void SqliteSession::setUserVersion(qint64 version) {
    exec("PRAGMA user_version = " + QByteArray::number(version) + ";");
}

// ---- SqliteConnection ---------------------------------------------------------------------

SqliteConnection::SqliteConnection(SqliteOpenOptions options)
    : options_(std::move(options)), worker_([this] { serve(); }) {}

SqliteConnection::~SqliteConnection() {
    {
        // Changing the flag under the mutex keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

QObject* SqliteConnection::replyContext() {
    if (auto* app = QCoreApplication::instance();
        app && app->thread() == QThread::currentThread()) {
        return app;
    }
    // Created on first use in each thread, so it belongs to the caller's thread, which must run an
    // event loop for the reply to arrive.
    thread_local QObject context;
    return &context;
}

void SqliteConnection::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// worker_ is the last member declared, so the options, mutex and queue already exist when this
// starts.
void SqliteConnection::serve() {
    std::unique_ptr<SqliteSession> session;
    std::optional<SqliteError> openError;
    {
        sqlite3* db = nullptr;
        const int flags =
            options_.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const QByteArray path = options_.path.toUtf8();
        // SQLite would take an empty path as a request for a temporary database, so it is turned
        // into an error here. NOMUTEX suffices because only this thread uses the handle.
        const int rc =
            options_.path.isEmpty()
                ? SQLITE_CANTOPEN
                : sqlite3_open_v2(path.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            openError.emplace(rc, options_.path.isEmpty()
                                      ? QStringLiteral("no folder for the database file")
                                      : QStringLiteral("cannot open database file %1: %2")
                                            .arg(options_.path, sqliteMessage(db, rc)));
            // A failed open can still leave a handle to release, and the message above had to be
            // read from it first.
            sqlite3_close(db);
        } else {
            // Set before the schema routine, so that its statements wait for locks too.
            sqlite3_busy_timeout(db, int(options_.busyTimeout.count()));
            session = std::make_unique<SqliteSession>(db);
            try {
                if (options_.prepareSchema) options_.prepareSchema(*session);
            } catch (const SqliteError& e) {
                openError.emplace(e);
                // Destroying the session closes the file; the thread lives on to answer jobs with
                // the stored error.
                session.reset();
            } catch (const std::exception& e) {
                openError.emplace(0, QString::fromUtf8(e.what()));
                session.reset();
            }
        }
    }

    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, and every queued job has been answered
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so other threads can queue work meanwhile.
        job(session.get(), openError ? &*openError : nullptr);
    }
}

}  // namespace veltro
