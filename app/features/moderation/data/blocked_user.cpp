/*
 * Reads a blocked user from the server's JSON and turns it into the map QML uses. The struct keeps
 * a missing avatar key apart from an empty one; the map gives an empty string for both.
 */
#include "features/moderation/data/blocked_user.h"

namespace veltro {

BlockedUser BlockedUser::fromJson(const Json& object) {
    BlockedUser user;
    user.id = json_read::text(object, "id");
    user.username = json_read::text(object, "username");
    user.name = json_read::text(object, "name");
    user.avatarKey = json_read::strictOptionalText(object, "avatarKey");
    return user;
}

QVariantMap BlockedUser::toVariantMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("username"), username},
            {QStringLiteral("name"), name},
            {QStringLiteral("displayName"), displayName()},
            {QStringLiteral("avatarKey"), avatarKey.value_or(QString())}};
}

}  // namespace veltro
