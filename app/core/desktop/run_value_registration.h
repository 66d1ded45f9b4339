#pragma once

// No Qt here: the Windows program's tests run this against the real registry under wine.
#include "core/desktop/startup_registry.h"

#include <string>

namespace veltro::run_value {

inline const std::wstring kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const std::wstring kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Start at login on Windows: the per-user Run value `name` holding the command that starts the
// program hidden, and its StartupApproved companion that marks it approved.

// The program's path in double quotes, one blank and "--start-minimized".
std::wstring command(const std::wstring& executablePath);
// Writes (or overwrites) both values.
void enable(StartupRegistry& registry, const std::wstring& name,
            const std::wstring& executablePath);
// Deletes both values where they exist.
void disable(StartupRegistry& registry, const std::wstring& name);
// The Run value is this program's command (with or without the quotes of earlier
// registrations), and the StartupApproved value does not mark it switched off.
bool isEnabled(StartupRegistry& registry, const std::wstring& name,
               const std::wstring& executablePath);

}  // namespace veltro::run_value
