/*
 * Holds the administration lists for one ChatsProviders object and refetches a list when its
 * search text changes. The fetch lambdas read the text at the time they run, not when they are
 * made.
 */
#include "features/admin/admin_providers.h"

#include "features/chats/providers/chats_providers.h"

namespace veltro {

AdminProviders::AdminProviders(ChatsProviders& chats)
    : QObject(&chats),
      m_api(chats.apiClient()),
      m_stats([this] { return m_api.stats(); }),
      m_users([this] { return m_api.users(m_userQuery); }, [this] { m_userQuery.clear(); }),
      m_chats([this] { return m_api.chats(m_chatQuery); }, [this] { m_chatQuery.clear(); }),
      m_reports([this] { return m_api.reports(); }) {}

AdminProviders& AdminProviders::of(ChatsProviders& chats) {
    // Construction parents the object to chats, so the next call finds it here instead of making a
    // second.
    if (auto* existing = chats.findChild<AdminProviders*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AdminProviders(chats);
}

AdminProviders* AdminProviders::forObject(const QObject* context) {
    ChatsProviders* chats = ChatsProviders::forObject(context);
    return chats ? &of(*chats) : nullptr;
}

void AdminProviders::setUserQuery(const QString& query) {
    if (query == m_userQuery) return;
    // Stored before the refetch, whose lambda reads it. Set it while the list is held: otherwise
    // nothing is fetched and the next first hold clears it.
    m_userQuery = query;
    m_users.refetch();
}

void AdminProviders::setChatQuery(const QString& query) {
    if (query == m_chatQuery) return;
    m_chatQuery = query;
    m_chats.refetch();
}

}  // namespace veltro
