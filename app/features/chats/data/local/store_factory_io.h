#pragma once

#include "features/chats/data/local/local_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace veltro {

// Hears where a damaged database file was moved to before a fresh one was started.
using CorruptFileMovedAside = std::function<void(const QString& movedTo)>;

// Opens the persistent store on the database file at `path` and awaits its `init`. A file that
// SQLite reports as damaged, or as no database at all, is moved aside as
// "<file>.corrupt-<UTC time>", and a fresh file is started in its place. Every other failure
// (a file of a newer schema version among them) leaves the file as it is and reaches the caller.
QCoro::Task<std::unique_ptr<LocalStore>> openDatabaseStore(QString path,
                                                           CorruptFileMovedAside movedAside = {});

// The same on "veltro_chats.sqlite" in the user's documents folder.
QCoro::Task<std::unique_ptr<LocalStore>> createPlatformStore(CorruptFileMovedAside movedAside = {});

// The start-up step: the persistent store, or, when it cannot be opened, an in-memory store
// after the debug line "createLocalStore failed, fallback to in-memory: " and the error.
// Never fails.
QCoro::Task<std::unique_ptr<LocalStore>> createLocalStore();

}  // namespace veltro
