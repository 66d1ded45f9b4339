#pragma once

#include "core/data/date_time.h"
#include "core/data/json_read.h"

#include <optional>

namespace veltro {

// Whether a user is online, and when the user was last seen.
struct Presence {
    bool online = false;
    std::optional<DateTime> lastSeenAt{};

    static Presence fromJson(const Json& object);
};

}  // namespace veltro
