#pragma once

#include <QString>

namespace veltro {

// Whether the lock screen covers the application.
enum class AppLockState { locked, unlocked };

// "AppLockState.locked" / "AppLockState.unlocked".
inline QString toString(AppLockState state) {
    return state == AppLockState::locked ? QStringLiteral("AppLockState.locked")
                                         : QStringLiteral("AppLockState.unlocked");
}

}  // namespace veltro
