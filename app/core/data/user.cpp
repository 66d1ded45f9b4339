/*
 * Reads a user record from decoded JSON and writes it back under the same keys. Reading stops at
 * the first field that throws, so the caller gets either a whole record or an exception.
 */
#include "core/data/user.h"

namespace veltro {

using namespace json_read;

User User::fromJson(const Json& object) {
    User user;
    // Converts rather than checks: a numeric 42 becomes "42", and a missing id gives a null string
    // without failing.
    user.id = text(object, "id");
    user.email = text(object, "email", QStringLiteral(""));
    user.username = text(object, "username", QStringLiteral(""));
    user.name = text(object, "name", QStringLiteral(""));
    user.avatarKey = strictOptionalText(object, "avatarKey");
    user.bio = strictOptionalText(object, "bio");
    user.phone = strictOptionalText(object, "phone");
    user.publicEmail = strictOptionalText(object, "publicEmail");
    // Either spelling of the key is enough; `toJson` writes only "isAdmin".
    user.isAdmin = flag(object, "isAdmin") || flag(object, "is_admin");
    user.online = flag(object, "online");
    user.lastSeenAt = presenceTime(object, "lastSeenAt");
    user.phoneVerified = flag(object, "phoneVerified");
    user.phoneDiscoverable = flag(object, "phoneDiscoverable");
    user.phoneE164 = strictOptionalText(object, "phoneE164");
    return user;
}

Json User::toJson() const {
    // Inside this function the lambda hides the reader of the same name from `json_read`. The null
    // it writes for an unset text is read back as unset.
    const auto optionalText = [](const std::optional<QString>& value) -> Json {
        return value ? Json(value->toStdString()) : Json(nullptr);
    };
    Json object = Json::object();
    object["id"] = id.toStdString();
    object["email"] = email.toStdString();
    object["username"] = username.toStdString();
    object["name"] = name.toStdString();
    object["avatarKey"] = optionalText(avatarKey);
    object["bio"] = optionalText(bio);
    object["phone"] = optionalText(phone);
    object["publicEmail"] = optionalText(publicEmail);
    object["isAdmin"] = isAdmin;
    object["online"] = online;
    if (lastSeenAt) object["lastSeenAt"] = lastSeenAt->toIsoUtc().toStdString();
    object["phoneVerified"] = phoneVerified;
    object["phoneDiscoverable"] = phoneDiscoverable;
    object["phoneE164"] = optionalText(phoneE164);
    return object;
}

}  // namespace veltro
