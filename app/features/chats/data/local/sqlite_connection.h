#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace veltro {

// A failure reported by SQLite (or by opening the database file). `code` is SQLite's extended
// result code, 0 for failures that do not come from SQLite itself.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString& message);
    int code() const { return code_; }
    // Another connection (another process) holds the lock the statement needed.
    bool isLockContention() const;
    // The file is damaged or is no database at all.
    bool isCorruption() const;

private:
    int code_;
};

// One value bound to, or read from, a statement. Booleans travel as the integers 0 and 1.
using SqlValue = std::variant<std::monostate, qint64, QString>;

// A prepared statement of the worker's cache, in use by one job. Leaving scope resets it.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    void bind(int index, const SqlValue& value);
    void bind(int index, qint64 value);
    void bind(int index, const QString& value);
    void bindNull(int index);

    // Advances to the next result row; false when there is none (the statement is done).
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Makes the statement ready to run again with new parameters.
    void reset();

    int columnCount() const;
    // The result column's index by name, -1 when the result has no such column.
    int columnIndex(const QByteArray& name) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    SqlValue value(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// The worker's side of the connection: everything here runs on the worker thread only.
class SqliteSession {
public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}
    ~SqliteSession();
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    // A statement from the cache, prepared on first use of its text.
    SqliteStatement prepare(const QByteArray& sql);
    // Runs one or more statements without results, outside the cache.
    void exec(const QByteArray& sql);

    // Runs `body` in one transaction: committed when it returns, rolled back when it throws
    // (the exception then goes on to the caller). Nested calls join the outer transaction.
    template <typename F>
    auto transaction(F&& body) -> decltype(body()) {
        if (depth_ > 0) return body();
        begin();
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                commit();
            } else {
                auto result = body();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;
    qint64 userVersion();
    void setUserVersion(qint64 version);
    sqlite3* handle() const { return db_; }

private:
    void begin();
    void commit();
    void rollback();

    sqlite3* db_;
    QHash<QByteArray, sqlite3_stmt*> cache_;
    int depth_ = 0;
};

// How the worker opens its file: the path and the schema routine run on the worker before
// the first job. A failure of either fails every job of this connection with the same error.
struct SqliteOpenOptions {
    QString path;
    bool readOnly = false;
    std::function<void(SqliteSession&)> prepareSchema;
    // How long a statement waits for a lock that another connection holds before it fails
    // with SQLITE_BUSY.
    std::chrono::milliseconds busyTimeout{2000};
};

// One connection to one database file, served on its own worker thread. Jobs run one at a
// time in the order in which they were queued; each job's result (or exception) is handed
// back on the thread that awaited it, through that thread's event loop.
class SqliteConnection {
public:
    explicit SqliteConnection(SqliteOpenOptions options);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F&, SqliteSession&>> {
        using R = std::invoke_result_t<F&, SqliteSession&>;
        // Named locals, not temporaries inside the co_await: this compiler mishandles
        // temporaries that live across a suspension.
        if constexpr (std::is_void_v<R>) {
            JobAwaiter<std::monostate> awaiter{this,
                                               [job = std::move(job)](SqliteSession& s) mutable {
                                                   job(s);
                                                   return std::monostate{};
                                               }};
            co_await awaiter;
        } else {
            JobAwaiter<R> awaiter{this, std::move(job)};
            co_return co_await awaiter;
        }
    }

private:
    using Job = std::function<void(SqliteSession*, const SqliteError* openError)>;

    template <typename R>
    struct JobAwaiter {
        SqliteConnection* connection;
        std::function<R(SqliteSession&)> body;
        std::optional<R> result{};
        std::exception_ptr error{};

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> caller) {
            QObject* replyTo = replyContext();
            connection->enqueue(
                [this, caller, replyTo](SqliteSession* session, const SqliteError* openError) {
                    try {
                        if (!session) throw *openError;
                        result.emplace(body(*session));
                    } catch (...) {
                        error = std::current_exception();
                    }
                    QMetaObject::invokeMethod(
                        replyTo, [caller] { caller.resume(); }, Qt::QueuedConnection);
                });
        }
        R await_resume() {
            if (error) std::rethrow_exception(error);
            return std::move(*result);
        }
    };

    // A QObject living on the calling thread, through which results come back.
    static QObject* replyContext();
    void enqueue(Job job);
    void serve();

    SqliteOpenOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace veltro
