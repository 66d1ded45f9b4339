#pragma once

#include "features/chats/data/sync_unacked_reads_store.h"

#include <QCoroTask>

namespace veltro::test {

// Unacknowledged reads kept in memory, as the preferences would keep them, with a count of saves.
class MemoryUnackedReads : public UnackedReadsStore {
public:
    UnackedReads stored;
    int saves = 0;
    QCoro::Task<UnackedReads> load() override {
        UnackedReads copy = stored;  // co_return of a member would move it out
        co_return copy;
    }
    QCoro::Task<> save(UnackedReads reads) override {
        stored = reads;
        ++saves;
        co_return;
    }
};

}  // namespace veltro::test
