#pragma once

#include "core/data/date_time.h"
#include "core/data/json_read.h"

#include <optional>
#include <string_view>

namespace veltro::admin_json {

// The administration records' own rules on top of json_read. A value of the wrong type throws
// JsonReadError, which fails the whole reply.

// A JSON integer (5, not 5.0 or "5"); missing or null gives 0.
qint64 integer(const Json& object, std::string_view key);
// Checks that the value under `key` is an integer or absent; nothing is kept.
void checkOptionalInteger(const Json& object, std::string_view key);
// An object or absent; absent gives an empty object.
const Json& objectOrEmpty(const Json& object, std::string_view key);
// An array or absent; absent gives an empty array.
const Json& arrayOrEmpty(const Json& object, std::string_view key);
// A non-empty string parsed as ISO-8601 (a text without a zone is local time); anything else
// (missing, null, empty, a number) is absent. A string that does not parse throws.
std::optional<DateTime> date(const Json& object, std::string_view key);

}  // namespace veltro::admin_json
