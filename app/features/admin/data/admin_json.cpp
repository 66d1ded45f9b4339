/*
 * Reads single values out of a JSON object and throws JsonReadError, prefixed with the key, for
 * values it refuses. The readers look the key up first and fall back to a default when the lookup
 * finds nothing.
 */
#include "features/admin/data/admin_json.h"

#include <limits>
#include <string>

namespace veltro::admin_json {

namespace {
[[noreturn]] void fail(std::string_view key, const char* what) {
    throw JsonReadError(std::string(key) + ": " + what);
}

// Static because callers get a reference, which must stay valid after the reader returns.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

const Json& emptyArray() {
    static const Json empty = Json::array();
    return empty;
}
}  // namespace

qint64 integer(const Json& object, std::string_view key) {
    const Json* value = json_read::find(object, key);
    if (!value) return 0;
    // The parser stores non-negative integers as unsigned, so the range is checked before the
    // cast: 9223372036854775807 passes, 9223372036854775808 throws instead of turning negative.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            fail(key, "integer out of range");
        return static_cast<qint64>(u);
    }
    // Negative integers get past this check; 5.0 is stored as a float and fails.
    if (!value->is_number_integer()) fail(key, "not a JSON integer");
    return value->get<qint64>();
}

void checkOptionalInteger(const Json& object, std::string_view key) {
    (void)integer(object, key);
}

const Json& objectOrEmpty(const Json& object, std::string_view key) {
    const Json* value = json_read::find(object, key);
    if (!value) return emptyObject();
    if (!value->is_object()) fail(key, "not a JSON object");
    return *value;
}

const Json& arrayOrEmpty(const Json& object, std::string_view key) {
    const Json* value = json_read::find(object, key);
    if (!value) return emptyArray();
    if (!value->is_array()) fail(key, "not a JSON array");
    return *value;
}

std::optional<DateTime> date(const Json& object, std::string_view key) {
    const Json* value = json_read::find(object, key);
    // A value of another type counts as absent here, where integer() and the object and array
    // readers throw.
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    const std::optional<DateTime> parsed = DateTime::parseIso(text);
    if (!parsed) fail(key, "malformed date");
    return parsed;
}

}  // namespace veltro::admin_json
