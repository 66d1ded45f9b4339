#pragma once

#include "features/chats/data/local/forwarding_local_store.h"

#include <memory>

namespace veltro {

class InMemoryStore;

// The store the application works with: the database's, until its rows could not be cleared
// (a full disk at sign-out or at a change of account). Another account must never see them, so
// from then on an empty in-memory store stands in, until a later clear of the database succeeds.
// Without a database (it could not be opened) every clear leaves the file's rows in place, so
// clearAll fails after emptying the in-memory store: the caller must not take the data for gone.
class GuardedLocalStore : public ForwardingLocalStore {
    Q_OBJECT
public:
    // `database`, already initialised, may be null: the in-memory store is then the only one.
    explicit GuardedLocalStore(std::unique_ptr<LocalStore> database, QObject* parent = nullptr);
    ~GuardedLocalStore() override;

    // The database's store is the one in use.
    bool persistent() const { return m_current == m_database.get(); }

    // Prepares the in-memory store.
    QCoro::Task<> init() override;
    // Empties the database's store, or when that fails, moves to an empty in-memory store and
    // fails with the database's error.
    QCoro::Task<> clearAll() override;

signals:
    // The database's store was just left for the in-memory one: nothing written from now on
    // outlives the process.
    void switchedToMemory();

protected:
    LocalStore& target() override { return *m_current; }

private:
    // Makes `store` the one in use; watchers then read everything again.
    void use(LocalStore* store);
    void forwardSignalsOf(LocalStore* store);

    std::unique_ptr<LocalStore> m_database;
    std::unique_ptr<InMemoryStore> m_memory;
    LocalStore* m_current = nullptr;
};

}  // namespace veltro
