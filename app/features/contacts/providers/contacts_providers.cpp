#include "features/contacts/providers/contacts_providers.h"

#include "core/async/async_fill.h"
#include "features/chats/providers/chats_providers.h"
#include "features/contacts/data/contacts_api.h"

namespace veltro {

ContactsProviders::ContactsProviders(ChatsProviders& chats)
    : QObject(&chats), m_chats(chats), m_api(std::make_unique<ContactsApi>(chats.apiClient())) {
    // Another account has other contacts.
    connect(&chats, &ChatsProviders::currentUserIdChanged, this, &ContactsProviders::invalidate);
}

ContactsProviders::~ContactsProviders() = default;

ContactsProviders& ContactsProviders::of(ChatsProviders& chats) {
    if (auto* existing =
            chats.findChild<ContactsProviders*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new ContactsProviders(chats);
}

ContactsProviders* ContactsProviders::forObject(const QObject* object) {
    ChatsProviders* chats = ChatsProviders::forObject(object);
    return chats ? &of(*chats) : nullptr;
}

ContactsApi& ContactsProviders::api() {
    return *m_api;
}

std::shared_ptr<AsyncValue<QList<User>>> ContactsProviders::contactsList() {
    // A failure is not kept: the next screen that shows the list asks again, rather than showing
    // the same failure until the user signs out.
    if (m_list && !m_list->hasError()) return m_list;
    m_list = std::make_shared<AsyncValue<QList<User>>>();
    ContactsApi* api = m_api.get();
    fillAsync<QList<User>>(m_list, [api] { return api->list(); });
    return m_list;
}

void ContactsProviders::invalidate() {
    if (!m_list) return;
    m_list.reset();
    emit contactsListReset();
}

}  // namespace veltro
