#pragma once

#include "features/chats/data/local/forwarding_local_store.h"

namespace veltro {

// The local store as one signed-in user's session writes it: every operation passes through to
// the shared store until close(); after that reads still pass, and every write is dropped. The
// synchronisation service of a user writes through one of these, so that work of a session
// that was signed out, still finishing on the event loop, can never put a row of the old account
// back into a store that was cleared for the next one.
class SessionStore : public ForwardingLocalStore {
    Q_OBJECT
public:
    explicit SessionStore(LocalStore& shared, QObject* parent = nullptr);

    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

protected:
    LocalStore& target() override { return m_shared; }
    bool acceptsWrites() const override { return !m_closed; }

private:
    LocalStore& m_shared;
    bool m_closed = false;
};

}  // namespace veltro
