#pragma once

#include "features/chats/data/local/sqlite_connection.h"
#include "features/chats/data/local/sqlite_rows.h"
#include "features/chats/data/local/sqlite_schema.h"

#include <QString>

#include <chrono>
#include <memory>

namespace veltro {

// The chat database: the one connection to "veltro_chats.sqlite" and its six tables. The
// connection opens on its worker and brings the schema to the current version before the
// first statement runs; an opening that failed fails every statement with the same error.
class AppDatabase {
public:
    static constexpr qint64 schemaVersion = schema::kVersion;
    static constexpr const char* kFileName = "veltro_chats.sqlite";
    // How long a statement waits for another process's lock on the file.
    static constexpr std::chrono::milliseconds kBusyTimeout{2000};

    explicit AppDatabase(std::shared_ptr<SqliteConnection> connection);

    // The connection to the file in the user's documents folder (the folder is created when
    // missing). Nothing waits here: the file is opened on the worker.
    static std::shared_ptr<SqliteConnection> _open();
    // The same for another file; tests and tools use it. The file and the journal files beside
    // it are made readable by their owner only.
    static std::shared_ptr<SqliteConnection> openFile(
        const QString& path, std::chrono::milliseconds busyTimeout = kBusyTimeout);
    // Where `_open` puts the file; empty when the system reports no documents folder.
    static QString defaultPath();
    // The same, with the folder created when missing.
    static QString preparedDefaultPath();

    const TableDef& chats() const { return chatsTable(); }
    const TableDef& messages() const { return messagesTable(); }
    const TableDef& outbox() const { return outboxTable(); }
    const TableDef& mediaLocal() const { return mediaLocalTable(); }
    const TableDef& drafts() const { return draftsTable(); }
    const TableDef& syncState() const { return syncStateTable(); }

    SqliteConnection& connection() const { return *connection_; }

private:
    std::shared_ptr<SqliteConnection> connection_;
};

}  // namespace veltro
