#pragma once

#include "core/data/user.h"
#include "features/auth/data/auth_tokens.h"

namespace veltro {

// A sign-in or registration reply: the token pair and the user side by side in one object.
struct AuthResult {
    AuthTokens tokens;
    User user;

    // Tokens from the top level, the user from "user", which must be an object; else throws
    // JsonReadError.
    static AuthResult fromJson(const Json& object);
};

}  // namespace veltro
