#pragma once

#include "core/data/json_read.h"

#include <QString>

namespace veltro {

// The access and refresh token pair the server hands out at sign-in and password change.
struct AuthTokens {
    QString accessToken;
    QString refreshToken;

    // Both keys must hold text; anything else throws JsonReadError.
    static AuthTokens fromJson(const Json& object);
};

}  // namespace veltro
