#pragma once

#include "features/chats/data/local/local_store.h"

#include <functional>
#include <memory>

namespace veltro::test {

using LocalStoreFactory = std::function<std::unique_ptr<LocalStore>()>;

// Where a store may differ from the model within the contract, because its storage format says
// so. The defaults describe a store that keeps the model as it is.
struct LocalStoreAllowances {
    // The finest step, in microseconds, of the times a store keeps in fields of its own (a
    // message's creation, edit and deletion times, an outbox item's queueing time): finer parts
    // are dropped, rounding towards the past. 1000 for a store that keeps whole milliseconds.
    // Times inside a message's content and a chat's preview keep every digit regardless.
    qint64 timeStepMicros = 1;
};

// Runs the behaviour every LocalStore must show against fresh stores made by `factory` (one per
// test function; `init()` is awaited on each). Returns the Qt Test exit code, so a test program
// can end with `return runLocalStoreContract(factory, argc, argv);`. A QCoreApplication (or
// QGuiApplication) must exist.
int runLocalStoreContract(LocalStoreFactory factory, int argc, char** argv,
                          LocalStoreAllowances allowances = {});

}  // namespace veltro::test
