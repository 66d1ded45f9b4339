#pragma once

#include "core/security/app_lock_state.h"
#include "core/session/auth_state.h"

#include <QString>

#include <optional>

namespace veltro {

// Where the router sends the user from `fullLocation` (path and query) in the given session:
// none to stay, else the full location to go to. Pure: it reads nothing but its arguments.
std::optional<QString> redirect(const AuthState& auth, AppLockState lock,
                                const QString& fullLocation);

// "/welcome", "/login" and every location under "/register".
bool isAuthRoute(const QString& path);

}  // namespace veltro
