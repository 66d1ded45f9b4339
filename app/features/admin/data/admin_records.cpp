/*
 * Builds the administration records from decoded JSON, one fromJson per record, with lists built
 * through readList from the elements' own fromJson. Nothing is returned half read: the first
 * refused value throws and leaves the whole reply without a record. Some values are read only to
 * be checked, so a malformed one fails the reply even though no field keeps it.
 */
#include "features/admin/data/admin_records.h"

#include "features/admin/data/admin_json.h"

namespace veltro {

namespace {
using namespace json_read;

const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object()) throw JsonReadError(std::string(what) + ": not a JSON object");
    return value;
}

// An absent key gives an empty list. The key doubles as the error prefix, so a number among
// "users" throws "users: not a JSON object".
template <class Record>
QList<Record> readList(const Json& object, const char* key) {
    QList<Record> records;
    for (const Json& element : admin_json::arrayOrEmpty(object, key))
        records.append(Record::fromJson(requireObject(element, key)));
    return records;
}
}  // namespace

AdminStats AdminStats::fromJson(const Json& object) {
    // Without "chatsByType" this is an empty object and the dialog, group and channel counts
    // become 0; with {"dialog": 4} they are 4, 0 and 0.
    const Json& byType = admin_json::objectOrEmpty(object, "chatsByType");
    AdminStats stats;
    stats.usersTotal = admin_json::integer(object, "usersTotal");
    stats.onlineNow = admin_json::integer(object, "onlineNow");
    stats.newUsers24h = admin_json::integer(object, "newUsers24h");
    stats.newUsers7d = admin_json::integer(object, "newUsers7d");
    stats.dialog = admin_json::integer(byType, "dialog");
    stats.group = admin_json::integer(byType, "group");
    stats.channel = admin_json::integer(byType, "channel");
    stats.messagesTotal = admin_json::integer(object, "messagesTotal");
    stats.storageBytes = admin_json::integer(object, "storageBytes");
    return stats;
}

AdminUser AdminUser::fromJson(const Json& object) {
    AdminUser user;
    user.id = text(object, "id");
    user.email = text(object, "email");
    user.username = text(object, "username");
    user.name = text(object, "name");
    user.isAdmin = flag(object, "isAdmin");
    user.banned = flag(object, "banned");
    user.online = flag(object, "online");
    user.chatCount = admin_json::integer(object, "chatCount");
    // Missing or empty leaves it unset; a text that does not parse as a date throws and, within a
    // list, costs the entire list.
    user.createdAt = admin_json::date(object, "createdAt");
    (void)admin_json::date(object, "lastSeenAt");
    (void)strictOptionalText(object, "bio");
    // A "messageCount" of 5.0 or "5" is refused even though the number is not kept.
    admin_json::checkOptionalInteger(object, "messageCount");
    return user;
}

AdminUserList AdminUserList::fromJson(const Json& object) {
    AdminUserList list;
    list.users = readList<AdminUser>(object, "users");
    admin_json::checkOptionalInteger(object, "total");
    return list;
}

AdminChatMember AdminChatMember::fromJson(const Json& object) {
    AdminChatMember member;
    member.id = text(object, "id");
    member.username = text(object, "username");
    member.name = text(object, "name");
    // The fallback covers a missing role; a role with another name is not refused here.
    member.role = text(object, "role", QStringLiteral("member"));
    return member;
}

AdminChat AdminChat::fromJson(const Json& object) {
    AdminChat chat;
    chat.id = text(object, "id");
    chat.type = text(object, "type");
    // Read from the reply, not counted from members: in a chat list the count can be 7 while
    // members is empty.
    chat.membersCount = admin_json::integer(object, "membersCount");
    chat.messagesCount = admin_json::integer(object, "messagesCount");
    chat.title = strictOptionalText(object, "title");
    chat.username = strictOptionalText(object, "username");
    chat.members = readList<AdminChatMember>(object, "members");
    (void)admin_json::date(object, "createdAt");
    return chat;
}

AdminChatList AdminChatList::fromJson(const Json& object) {
    AdminChatList list;
    list.chats = readList<AdminChat>(object, "chats");
    admin_json::checkOptionalInteger(object, "total");
    return list;
}

QString AdminReport::reasonLabel() const {
    // Built once, on the first call, and shared by later ones.
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("spam"), QStringLiteral("Спам")},
        {QStringLiteral("abuse"), QStringLiteral("Оскорбления и абьюз")},
        {QStringLiteral("csam"), QStringLiteral("Несовершеннолетние")},
        {QStringLiteral("violence"), QStringLiteral("Насилие и угрозы")},
        {QStringLiteral("other"), QStringLiteral("Другое")},
    };
    // Codes are compared exactly, case included: "spam" gives its label, "Spam" comes back
    // unchanged.
    for (const auto& [code, label] : labels) {
        if (code == reason) return label;
    }
    return reason;
}

AdminReport AdminReport::fromJson(const Json& object) {
    AdminReport report;
    report.id = text(object, "id");
    report.targetType = text(object, "targetType");
    report.reason = text(object, "reason");
    // Each reference is optional on its own and is not compared with targetType, so users of the
    // record must test the one they need.
    report.reporterId = optionalText(object, "reporterId");
    report.reporterUsername = strictOptionalText(object, "reporterUsername");
    report.targetUserId = optionalText(object, "targetUserId");
    report.targetUsername = strictOptionalText(object, "targetUsername");
    report.targetChatId = optionalText(object, "targetChatId");
    report.targetMessageId = optionalText(object, "targetMessageId");
    report.messageText = strictOptionalText(object, "messageText");
    report.comment = strictOptionalText(object, "comment");
    report.createdAt = admin_json::date(object, "createdAt");
    (void)admin_json::date(object, "resolvedAt");
    return report;
}

}  // namespace veltro
