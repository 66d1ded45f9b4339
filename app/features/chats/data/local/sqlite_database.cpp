#include "features/chats/data/local/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <mutex>

namespace veltro {

namespace {

// SQLite's folder for temporary files, set once per process before the first connection.
void useSystemTemporaryFolder() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        if (temp.isEmpty()) return;
        sqlite3_temp_directory =
            sqlite3_mprintf("%s", QDir::toNativeSeparators(temp).toUtf8().constData());
    });
}

// The messages are the user's own: no other account on the machine may read them. SQLite gives
// the journal files it makes later the database file's mode; those left by an earlier run are
// narrowed as well.
void restrictToOwner(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFile::exists(file))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

}  // namespace

AppDatabase::AppDatabase(std::shared_ptr<SqliteConnection> connection)
    : connection_(std::move(connection)) {}

QString AppDatabase::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

QString AppDatabase::preparedDefaultPath() {
    const QString path = defaultPath();
    // A fresh account may have no documents folder yet; SQLite creates only the file.
    if (!path.isEmpty()) QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

std::shared_ptr<SqliteConnection> AppDatabase::_open() {
    return openFile(preparedDefaultPath());
}

std::shared_ptr<SqliteConnection> AppDatabase::openFile(const QString& path,
                                                        std::chrono::milliseconds busyTimeout) {
    useSystemTemporaryFolder();
    auto prepare = [path](SqliteSession& session) {
        restrictToOwner(path);
        // Reads take the file's pages mapped in memory instead of one system call each.
        session.exec("PRAGMA mmap_size = 268435456;");
        schema::prepare(session);
    };
    return std::make_shared<SqliteConnection>(SqliteOpenOptions{path, false, prepare, busyTimeout});
}

}  // namespace veltro
