#pragma once

#include "features/chats/data/local/local_store.h"

#include <functional>
#include <memory>

namespace veltro {

using LocalStoreFactory = std::function<std::unique_ptr<LocalStore>()>;

// Runs the behaviour every LocalStore must show against fresh stores made by `factory` (one per
// test function; `init()` is awaited on each). Returns the Qt Test exit code, so a test program
// can end with `return runLocalStoreContract(factory, argc, argv);`. A QCoreApplication (or
// QGuiApplication) must exist.
int runLocalStoreContract(LocalStoreFactory factory, int argc, char** argv);

}  // namespace veltro
