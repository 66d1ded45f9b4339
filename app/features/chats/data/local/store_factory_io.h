#pragma once

#include "features/chats/data/local/local_store.h"

#include <QCoroTask>

#include <memory>

namespace veltro {

// Opens the persistent store on "veltro_chats.sqlite" in the user's documents folder and
// awaits its `init`; fails when the database cannot be used.
QCoro::Task<std::unique_ptr<LocalStore>> createPlatformStore();

// The start-up step: the persistent store, or, when it cannot be opened, an in-memory store
// after the debug line "createLocalStore failed, fallback to in-memory: " and the error.
// Never fails.
QCoro::Task<std::unique_ptr<LocalStore>> createLocalStore();

}  // namespace veltro
