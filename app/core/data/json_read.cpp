/*
 * Decodes JSON text and Qt JSON values into `Json` and takes typed fields out of decoded objects.
 * The field readers start at `find`, which folds a missing key, a null and a non-object into one
 * absent case. From there a reader converts the value, gives none or a fallback, or throws
 * JsonReadError through `fail`, with the key at the front of the message. Nothing is kept between
 * calls, so readers can be called in any order.
 */
#include "core/data/json_read.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace veltro {

std::optional<Json> decodeJson(std::string_view text) {
    // With exceptions off, a parse error comes back as a discarded value, which must be tested
    // before the value is used.
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<Json> decodeJson(const QByteArray& text) {
    return decodeJson(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

Json fromQJson(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Double: {
            // 9.0e15 lies just below 2^53, up to which a double holds every integer exactly. So
            // 5.0 becomes the integer 5, while 2.5 and 1e16 stay real; NaN and infinities fail the
            // test too.
            const double d = value.toDouble();
            // Qt keeps every number as a double; whole numbers come back as integers.
            if (std::trunc(d) == d && std::abs(d) < 9.0e15) return static_cast<qint64>(d);
            return d;
        }
        case QJsonValue::String:
            return value.toString().toStdString();
        case QJsonValue::Array: {
            // Starting from an explicit array keeps an empty list as [] instead of null; the
            // object case below does the same for {}.
            Json array = Json::array();
            for (const QJsonValue& element : value.toArray()) array.push_back(fromQJson(element));
            return array;
        }
        case QJsonValue::Object: {
            Json object = Json::object();
            // The named copy gives `begin` and `end` the same object to walk. QJsonObject hands
            // out its keys sorted, so the key order of the source text is not recovered here.
            const QJsonObject source = value.toObject();
            for (auto it = source.begin(); it != source.end(); ++it) {
                object[it.key().toStdString()] = fromQJson(it.value());
            }
            return object;
        }
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    // Null and undefined both end as JSON null, which `find` later reports as absent.
    return nullptr;
}

QByteArray encodeJson(const Json& value) {
    // Strings of the model come from QString and are valid UTF-8; replace rather than throw on
    // anything else.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

namespace json_read {

namespace {

// Being noreturn, it lets a reader such as `optionalId` end with this call and no return value.
[[noreturn]] void fail(std::string_view key, const char* what) {
    throw JsonReadError(std::string(key) + ": " + what);
}

// A JSON number truncated to an integer; none when it is not a number or does not fit.
std::optional<qint64> truncatedNumber(const Json& value) {
    // `is_number_integer` is also true for unsigned values, so this line takes only the signed
    // ones. The parser stores non-negative integers as unsigned, and these need the upper bound
    // check below.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is exactly representable; every double below it in magnitude fits after trunc.
        constexpr double limit = 9223372036854775808.0;
        // Tested before the cast, because casting a double that does not fit is undefined
        // behaviour. The bounds are uneven on purpose: -2^63 fits in qint64, 2^63 does not. A
        // value of -2.7 passes and gives -2.
        if (!std::isfinite(d) || d >= limit || d < -limit) return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    return std::nullopt;
}

// Never returns none: a time that cannot be formed throws, which is why `messageTime` may
// dereference the result. Reals go to the double overload, which does its own check for NaN and
// range; integers are first fitted into qint64.
std::optional<DateTime> timeFromNumber(const Json& value, std::string_view key) {
    std::optional<DateTime> time;
    if (value.is_number_float()) {
        time = DateTime::fromMillis(value.get<double>());
    } else if (const auto millis = truncatedNumber(value)) {
        time = DateTime::fromMillis(*millis);
    }
    if (!time) fail(key, "time out of range");
    return time;
}

// The value must already be known to be a string, since `get<std::string>` throws a different
// exception type for others. Like `timeFromNumber`, it throws instead of returning none.
std::optional<DateTime> timeFromText(const Json& value, std::string_view key) {
    const auto time = DateTime::parseIso(QString::fromStdString(value.get<std::string>()));
    if (!time) fail(key, "malformed time");
    return time;
}

}  // namespace

const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into `object`, so it holds only while that object lives and is not changed.
    return &*it;
}

bool isAbsent(const Json& object, std::string_view key) {
    return find(object, key) == nullptr;
}

QString textForm(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return QString();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound stays below 2^63, about 9.22e18, so the cast fits. 3.0 gives "3" here; 2.5
        // falls through and is written as JSON text, as are integers, flags, lists and objects.
        if (std::trunc(d) == d && std::abs(d) < 9.0e18) {
            return QString::number(static_cast<qint64>(d));
        }
    }
    return QString::fromUtf8(encodeJson(value));
}

QString text(const Json& object, std::string_view key, const QString& fallback) {
    const Json* value = find(object, key);
    // Only an absent value takes the fallback; an empty string is returned as it is.
    return value ? textForm(*value) : fallback;
}

std::optional<QString> optionalText(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    return textForm(*value);
}

std::optional<QString> strictOptionalText(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) fail(key, "not a string");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalId(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    // Covers signed and unsigned integers, so an id above the qint64 range keeps its digits. A
    // real fails even when whole: 12 gives "12", 12.0 throws.
    if (value->is_number_integer()) return textForm(*value);
    fail(key, "not an id");
}

QString id(const Json& object, std::string_view key, const QString& fallback) {
    return optionalId(object, key).value_or(fallback);
}

bool flag(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    // The type test comes first because `get<bool>` throws for a non-boolean; 1 and "true"
    // therefore count as false.
    return value && value->is_boolean() && value->get<bool>();
}

qint64 count(const Json& object, std::string_view key) {
    return optionalNumber(object, key).value_or(0);
}

std::optional<qint64> optionalNumber(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    // The type is checked apart from the range so that the error tells them apart: "5" is not a
    // number, 1e30 is out of range.
    if (!value->is_number()) fail(key, "not a number");
    const auto number = truncatedNumber(*value);
    if (!number) fail(key, "number out of range");
    return number;
}

std::optional<qint64> lenientNumber(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    return value ? truncatedNumber(*value) : std::nullopt;
}

qint64 requiredNumber(const Json& object, std::string_view key) {
    const auto number = optionalNumber(object, key);
    if (!number) fail(key, "missing number");
    return *number;
}

DateTime messageTime(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    // Both dereferences rely on the helpers throwing rather than returning none. A flag, list or
    // object reaches the last line and gets the current time, just like an absent key.
    if (value && value->is_string()) return *timeFromText(*value, key);
    if (value && value->is_number()) return *timeFromNumber(*value, key);
    return DateTime::now();
}

std::optional<DateTime> optionalMessageTime(const Json& object, std::string_view key) {
    // Without this test a missing key would come back as the current time.
    if (isAbsent(object, key)) return std::nullopt;
    return messageTime(object, key);
}

std::optional<DateTime> presenceTime(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    if (value->is_string()) {
        // Empty text has to be caught before `timeFromText`, which would throw for it.
        if (value->get_ref<const std::string&>().empty()) return std::nullopt;
        return timeFromText(*value, key);
    }
    if (value->is_number()) return timeFromNumber(*value, key);
    return std::nullopt;
}

std::optional<DateTime> locationTime(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    // Calls the parser directly, not through `timeFromText`, so that malformed text gives none
    // instead of throwing.
    return DateTime::parseIso(QString::fromStdString(value->get<std::string>()));
}

std::optional<DateTime> pollTime(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    // Reached only with non-empty text; unlike in `presenceTime`, a number has already given none
    // above.
    return timeFromText(*value, key);
}

}  // namespace json_read

}  // namespace veltro
