/*
 * Reads the token pair from a reply object and stops at the first key that is missing or not text,
 * naming that key in the JsonReadError; an empty text passes.
 */
#include "features/auth/data/auth_tokens.h"

namespace veltro {

namespace {
QString requiredText(const Json& object, const char* key) {
    const Json* value = json_read::find(object, key);
    if (!value || !value->is_string()) {
        throw JsonReadError(std::string("token reply: \"") + key + "\" is not text");
    }
    return QString::fromStdString(value->get<std::string>());
}
}  // namespace

AuthTokens AuthTokens::fromJson(const Json& object) {
    return AuthTokens{requiredText(object, "accessToken"), requiredText(object, "refreshToken")};
}

}  // namespace veltro
