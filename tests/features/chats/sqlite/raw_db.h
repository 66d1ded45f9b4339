/*
 * Runs SQL straight through the SQLite C API and reads files as plain bytes, so a test can inspect
 * or disturb a database without going through the store. The connection opens with the object and
 * closes with it, which also ends whatever transaction it still holds. Errors in opening,
 * preparing or executing surface as std::runtime_error.
 */
#pragma once

// Small helpers of the SQLite tests: raw access to a file, independent of the store's code.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace veltro::test {

class RawDb {
public:
    explicit RawDb(const QString& path, bool readOnly = false) {
        const int flags =
            readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }
    ~RawDb() { sqlite3_close(db_); }
    // The object owns its connection; a copy would close the same handle a second time.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const QByteArray& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is copied before sqlite3_free, because the exception below still needs
            // its text.
            const std::string text = error ? error : "error";
            sqlite3_free(error);
            throw std::runtime_error(text + " in: " + sql.toStdString());
        }
    }

    // Every row of the query, each as its columns' text joined by "|" (NULL as "NULL").
    QStringList rows(const QByteArray& sql) {
        sqlite3_stmt* stmt = nullptr;
        // Compiles the first statement of the text and ignores the rest, so several statements in
        // one string belong in exec.
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) +
                                     " in: " + sql.toStdString());
        }
        QStringList out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                cols << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text))
                              : QStringLiteral("NULL"));
            }
            out << cols.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    // The first row as rows() formats it. A query without rows gives a null QString, while a NULL
    // column gives the text "NULL".
    QString value(const QByteArray& sql) {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A file that cannot be opened reads as empty bytes, the same as an empty file.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace veltro::test
