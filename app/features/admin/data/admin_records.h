#pragma once

#include "core/data/date_time.h"
#include "core/data/json_read.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// The records of the administration API. Each is built only by its `fromJson`, which reads the
// whole object strictly (admin_json.h): a value of the wrong type throws JsonReadError.

// GET /admin/stats.
struct AdminStats {
    qint64 usersTotal = 0;
    qint64 onlineNow = 0;
    qint64 newUsers24h = 0;
    qint64 newUsers7d = 0;
    qint64 dialog = 0;  // the counts of "chatsByType"
    qint64 group = 0;
    qint64 channel = 0;
    qint64 messagesTotal = 0;
    qint64 storageBytes = 0;

    static AdminStats fromJson(const Json& object);
};

struct AdminUser {
    QString id;
    QString email;
    QString username;
    QString name;
    bool isAdmin = false;
    bool banned = false;
    bool online = false;
    qint64 chatCount = 0;
    std::optional<DateTime> createdAt;

    // Also checks "lastSeenAt" (a date), "bio" (text or absent) and "messageCount" (an integer
    // or absent) without keeping them.
    static AdminUser fromJson(const Json& object);
};

// GET /admin/users: the users in the server's order; "total" is checked, not kept.
struct AdminUserList {
    QList<AdminUser> users;

    static AdminUserList fromJson(const Json& object);
};

struct AdminChatMember {
    QString id;
    QString username;
    QString name;
    QString role;  // "owner", "admin" or "member" ("member" when missing)

    static AdminChatMember fromJson(const Json& object);
};

struct AdminChat {
    QString id;
    QString type;  // "dialog", "group", "channel", or whatever the server names
    qint64 membersCount = 0;
    qint64 messagesCount = 0;
    std::optional<QString> title;
    std::optional<QString> username;
    QList<AdminChatMember> members;  // only in the reply of the chat's detail

    static AdminChat fromJson(const Json& object);
};

// GET /admin/chats: the chats in the server's order; "total" is checked, not kept.
struct AdminChatList {
    QList<AdminChat> chats;

    static AdminChatList fromJson(const Json& object);
};

struct AdminReport {
    QString id;
    QString targetType;  // "user", "message" or "chat"
    QString reason;      // a report reason code
    std::optional<QString> reporterId;
    std::optional<QString> reporterUsername;
    std::optional<QString> targetUserId;
    std::optional<QString> targetUsername;
    std::optional<QString> targetChatId;
    std::optional<QString> targetMessageId;
    std::optional<QString> messageText;
    std::optional<QString> comment;
    std::optional<DateTime> createdAt;

    // The panel's label of `reason`; an unknown code is shown as it is.
    QString reasonLabel() const;

    // Also checks "status" and "resolvedAt" (a date) without keeping them.
    static AdminReport fromJson(const Json& object);
};

}  // namespace veltro
