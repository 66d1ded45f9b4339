/*
 * Builds a Presence from a JSON object, leaving the value checks to json_read.
 */
#include "features/chats/data/presence.h"

namespace veltro {

Presence Presence::fromJson(const Json& object) {
    return Presence{json_read::flag(object, "online"),
                    json_read::presenceTime(object, "lastSeenAt")};
}

}  // namespace veltro
