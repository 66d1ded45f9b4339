/*
 * Relays the shared store's change signals as this view's own. close() stops writes but leaves
 * these connections up, so watches still hear the shared store's changes until this object is
 * destroyed.
 */
#include "features/chats/data/local/session_store.h"

namespace veltro {

SessionStore::SessionStore(LocalStore& shared, QObject* parent)
    : ForwardingLocalStore(parent), m_shared(shared) {
    // Watches built on this view see the shared store's changes.
    connect(&shared, &LocalStore::chatsChanged, this, &LocalStore::chatsChanged);
    connect(&shared, &LocalStore::messagesChanged, this, &LocalStore::messagesChanged);
    connect(&shared, &LocalStore::allMessagesChanged, this, &LocalStore::allMessagesChanged);
    connect(&shared, &LocalStore::draftsChanged, this, &LocalStore::draftsChanged);
    connect(&shared, &LocalStore::mediaLocalChanged, this, &LocalStore::mediaLocalChanged);
}

}  // namespace veltro
