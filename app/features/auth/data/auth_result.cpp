/*
 * Splits one auth reply into its two parts, checking that the user is an object before
 * User::fromJson sees it.
 */
#include "features/auth/data/auth_result.h"

namespace veltro {

AuthResult AuthResult::fromJson(const Json& object) {
    AuthTokens tokens = AuthTokens::fromJson(object);
    const Json* user = json_read::find(object, "user");
    if (!user || !user->is_object()) throw JsonReadError("auth reply: no \"user\" object");
    return AuthResult{std::move(tokens), User::fromJson(*user)};
}

}  // namespace veltro
