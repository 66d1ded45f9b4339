#pragma once

#include "features/admin/admin_api.h"
#include "features/admin/shared_fetch.h"

#include <QObject>

#include <memory>

namespace veltro {

class ChatsProviders;

using AdminStatsValue = AsyncValue<AdminStats>;
using AdminUsersValue = AsyncValue<AdminUserList>;
using AdminChatsValue = AsyncValue<AdminChatList>;
using AdminReportsValue = AsyncValue<QList<AdminReport>>;

// The administration API of one set of chat providers (so of the session their engine shows)
// and the panel's lists over it. Each list lives while a section holds it; the search texts
// live with their lists, so a list made anew starts with an empty search. It lives as a child
// of those providers and is made on first use.
class AdminProviders : public QObject {
    Q_OBJECT
public:
    explicit AdminProviders(ChatsProviders& chats);

    static AdminProviders& of(ChatsProviders& chats);
    // Null when `context`'s engine has no chat providers.
    static AdminProviders* forObject(const QObject* context);

    AdminApi& api() { return m_api; }

    std::shared_ptr<AdminStatsValue> stats() { return m_stats.hold(); }
    std::shared_ptr<AdminUsersValue> users() { return m_users.hold(); }
    std::shared_ptr<AdminChatsValue> chats() { return m_chats.hold(); }
    std::shared_ptr<AdminReportsValue> reports() { return m_reports.hold(); }

    // Fetch a held list again; nothing when no one holds it.
    void invalidateStats() { m_stats.refetch(); }
    void invalidateUsers() { m_users.refetch(); }
    void invalidateChats() { m_chats.refetch(); }
    void invalidateReports() { m_reports.refetch(); }

    QString userQuery() const { return m_userQuery; }
    QString chatQuery() const { return m_chatQuery; }
    // A changed search text fetches its list at once.
    void setUserQuery(const QString& query);
    void setChatQuery(const QString& query);

private:
    AdminApi m_api;
    QString m_userQuery;
    QString m_chatQuery;
    SharedFetch<AdminStats> m_stats;
    SharedFetch<AdminUserList> m_users;
    SharedFetch<AdminChatList> m_chats;
    SharedFetch<QList<AdminReport>> m_reports;
};

}  // namespace veltro
