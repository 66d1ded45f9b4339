/*
 * Gets a chat store ready for use by trying in steps. The platform path goes to openDatabaseStore,
 * which builds a SqliteStore and awaits its init, where damage to the file comes to light. Damage
 * is met there by renaming and a second attempt; other errors pass up to createLocalStore, which
 * settles for memory.
 */
#include "features/chats/data/local/store_factory_io.h"

#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/local/sqlite_store.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

#include <optional>

namespace veltro {

namespace {
// Renames the file to "<file>.corrupt-<time>[-n]"; empty when it could not be moved. Its
// journal files are gone by then: closing the connection has let SQLite remove them.
QString moveAside(const QString& path) {
    const QString stem =
        path + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The stamp counts whole seconds, so a second move within one second finds the name taken and
    // tries "-2", then "-3".
    QString target = stem;
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

std::unique_ptr<SqliteStore> storeOn(const QString& path) {
    return std::make_unique<SqliteStore>(AppDatabase(AppDatabase::openFile(path)));
}

}  // namespace

QCoro::Task<std::unique_ptr<LocalStore>> openDatabaseStore(QString path,
                                                           CorruptFileMovedAside movedAside) {
    std::unique_ptr<SqliteStore> store = storeOn(path);
    // Carries the error out of the handler, because C++ allows no co_await inside a catch block
    // and the recovery has to await init.
    std::optional<SqliteError> damage;
    try {
        co_await store->init();
        co_return store;
    } catch (const SqliteError& error) {
        if (!error.isCorruption()) throw;
        damage = error;
    }
    store.reset();  // closes the file before it is renamed
    const QString movedTo = moveAside(path);
    // With the damaged file still in its place a new store would only open it again, so the first
    // error goes to the caller.
    if (movedTo.isEmpty()) throw *damage;
    qCDebug(lcStore).noquote() << QStringLiteral(
                                      "the database file is damaged (%1); moved aside as %2, "
                                      "starting a fresh one")
                                      .arg(QString::fromUtf8(damage->what()), movedTo);
    store = storeOn(path);
    // Tried once only: an error here, even corruption, reaches the caller, and movedAside is not
    // called.
    co_await store->init();
    if (movedAside) movedAside(movedTo);
    co_return store;
}

QCoro::Task<std::unique_ptr<LocalStore>> createPlatformStore(CorruptFileMovedAside movedAside) {
    QCoro::Task<std::unique_ptr<LocalStore>> opening =
        openDatabaseStore(AppDatabase::preparedDefaultPath(), std::move(movedAside));
    co_return co_await std::move(opening);
}

QCoro::Task<std::unique_ptr<LocalStore>> createLocalStore() {
    QString failure;
    try {
        co_return co_await createPlatformStore();
    } catch (...) {
        // Turned into text while the exception is still current; the awaiting of the fallback has
        // to wait until after the handler.
        failure = describeException(std::current_exception());
    }
    qCDebug(lcStore).noquote() << QStringLiteral(
                                      "createLocalStore failed, fallback to in-memory: ") +
                                      failure;
    std::unique_ptr<LocalStore> fallback = std::make_unique<InMemoryStore>();
    co_await fallback->init();
    co_return fallback;
}

}  // namespace veltro
