// A thin wrapper over one SQLite connection: prepared statements with bound values, and the schema.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace veltro::server {

class Database;

// One prepared statement. Bind values in order, then step through the rows.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const QVariant& value);  // null, integer, real, text or QByteArray (blob)
    bool next();                             // true while a row is available
    void run();                              // steps to the end
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    bool isNull(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    int nextIndex_ = 1;
    bool done_ = false;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const QString& path, QString* error);
    sqlite3* handle() const { return db_; }

    // Shortcuts for one-statement work.
    void exec(const char* sql, std::initializer_list<QVariant> values = {});
    std::optional<qint64> scalar(const char* sql, std::initializer_list<QVariant> values = {});
    qint64 lastInsertId() const;
    int changes() const;

    void begin();
    void commit();
    void rollback();

private:
    void createSchema();
    void upgradeOlderFile();
    bool hasColumn(const char* table, const char* column);
    sqlite3* db_ = nullptr;
};

// Commits when it goes out of scope normally, rolls back when an exception passes.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
    int exceptions_;
};

}  // namespace veltro::server
