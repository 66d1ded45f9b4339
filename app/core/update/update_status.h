#pragma once

#include "core/update/update_manifest.h"

#include <variant>

namespace veltro {

struct UpdateAvailable {
    UpdateManifest manifest;
    PlatformRelease release;
};
struct UpdateUpToDate {};
// The manifest names no release for this program's platform.
struct UpdateUnsupported {};
struct UpdateError {
    QString message;
};

// The result of an update check.
using UpdateStatus = std::variant<UpdateAvailable, UpdateUpToDate, UpdateUnsupported, UpdateError>;

}  // namespace veltro
