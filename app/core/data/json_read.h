#pragma once

#include "core/data/date_time.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace veltro {

// Decoded JSON as the chat data reads and writes it: keeps the key order of objects and tells
// integers from reals, which Qt's JSON classes do not.
using Json = nlohmann::ordered_json;

// A value that cannot be read as the record it should form. No reader returns a half-read record.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes JSON text; none when it is not JSON. Never throws.
std::optional<Json> decodeJson(std::string_view text);
std::optional<Json> decodeJson(const QByteArray& text);
// Converts a value decoded by Qt's JSON classes (for callers that hold one).
Json fromQJson(const QJsonValue& value);
// Compact JSON text of a value.
QByteArray encodeJson(const Json& value);

// The reading rules of the server readers. A key is absent when it is missing or holds null.
namespace json_read {

// The value under `key` when `object` is an object holding it and it is not null; else null.
const Json* find(const Json& object, std::string_view key);
bool isAbsent(const Json& object, std::string_view key);

// The value converted to text: strings as they are, numbers as decimal digits.
QString textForm(const Json& value);
QString text(const Json& object, std::string_view key, const QString& fallback = QString());
std::optional<QString> optionalText(const Json& object, std::string_view key);
// Like optionalText, but any value other than a string makes the read fail.
std::optional<QString> strictOptionalText(const Json& object, std::string_view key);
// An id: a JSON string, or an integer as its decimal digits; none when absent. Any other type
// (a real, a flag, a list, an object) makes the read fail rather than become some text.
std::optional<QString> optionalId(const Json& object, std::string_view key);
// As optionalId, the fallback when absent.
QString id(const Json& object, std::string_view key, const QString& fallback = QString());
// True only for JSON true.
bool flag(const Json& object, std::string_view key);
// 0 when absent; a number truncated; anything else fails.
qint64 count(const Json& object, std::string_view key);
// None when absent; a number truncated; anything else fails.
std::optional<qint64> optionalNumber(const Json& object, std::string_view key);
// A number truncated; anything else gives none and never fails.
std::optional<qint64> lenientNumber(const Json& object, std::string_view key);
// A number truncated; absent or anything else fails.
qint64 requiredNumber(const Json& object, std::string_view key);

// Time readers. A number is milliseconds since the epoch in UTC; beyond the range of
// `DateTime::maxMillis` the read fails.
// Text parsed (empty or malformed fails), number accepted, anything else the current time.
DateTime messageTime(const Json& object, std::string_view key);
// As messageTime when present; none when absent.
std::optional<DateTime> optionalMessageTime(const Json& object, std::string_view key);
// Non-empty text parsed (malformed fails), empty text none, number accepted, else none.
std::optional<DateTime> presenceTime(const Json& object, std::string_view key);
// Non-empty text parsed, malformed none; anything else none.
std::optional<DateTime> locationTime(const Json& object, std::string_view key);
// Non-empty text parsed (malformed fails), empty text none; anything else none.
std::optional<DateTime> pollTime(const Json& object, std::string_view key);

}  // namespace json_read

}  // namespace veltro
