#pragma once

#include "core/data/date_time.h"
#include "core/data/json_read.h"
#include "core/data/message_kind.h"
#include "core/data/user.h"
#include "features/chats/data/change.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace veltro {

// The chat list's last line of a chat; the list is ordered by its `createdAt`.
struct LastMessagePreview {
    qint64 seq = 0;
    QString senderId{};
    MessageKind kind = MessageKind::text;
    QString text{};
    DateTime createdAt{};

    // Throws JsonReadError when "seq" is missing or not a number, "kind" is not a string or
    // "createdAt" is a malformed time.
    static LastMessagePreview fromServer(const Json& object);
};

// One conversation. Records are immutable by convention: change one through `copyWith` and write
// the copy back to the store.
struct Chat {
    QString id{};
    QString type = QStringLiteral("dialog");  // "dialog", "group" or "channel"
    QString title{};
    QList<User> members{};
    QMap<QString, QString> roles{};  // user id -> role
    std::optional<QString> username{};
    qint64 subscriberCount = 0;
    std::optional<QString> myRole{};
    std::optional<QString> createdBy{};
    std::optional<QString> avatarKey{};
    qint64 lastSeq = 0;
    qint64 lastReadSeq = 0;
    qint64 peerLastReadSeq = 0;
    qint64 unreadCount = 0;
    std::optional<LastMessagePreview> lastMessage{};
    std::optional<qint64> pinnedSeq{};
    bool pinned = false;
    bool muted = false;
    bool archived = false;
    // The server's clock when it produced this chat; only the server reader sets it.
    std::optional<DateTime> serverNow{};

    static Chat fromServer(const Json& object);

    bool isChannel() const { return type == QLatin1String("channel"); }
    bool isGroup() const { return type == QLatin1String("group"); }
    bool isSavedMessages(const QString& me) const;
    std::optional<User> peer(const QString& me) const;
    QString displayName(const QString& me) const;
    QString memberName(const QString& userId) const;
    QString roleOf(const QString& userId) const;
    bool isAdmin(const QString& userId) const { return roleOf(userId) == QLatin1String("admin"); }
    bool amChannelAdmin() const { return myRole == QLatin1String("admin"); }
    bool amChannelCreator(const QString& me) const;

    // Fields a copy replaces; unset ones keep their value. `pinnedSeq`, `myRole` and `avatarKey`
    // can also be cleared. The copy never has `serverNow`.
    struct Changes {
        std::optional<QString> title{};
        std::optional<QList<User>> members{};
        std::optional<QMap<QString, QString>> roles{};
        std::optional<qint64> lastSeq{};
        std::optional<qint64> lastReadSeq{};
        std::optional<qint64> peerLastReadSeq{};
        std::optional<qint64> unreadCount{};
        std::optional<LastMessagePreview> lastMessage{};
        Change<qint64> pinnedSeq{};
        Change<QString> myRole{};
        Change<QString> avatarKey{};
        std::optional<bool> pinned{};
        std::optional<bool> muted{};
        std::optional<bool> archived{};
    };
    Chat copyWith(const Changes& changes) const;
};

}  // namespace veltro
