/*
 * Reads single fields out of a JSON object and throws when one has the wrong type, so a handler
 * can use the results without further type checks. The require functions refuse an absent field,
 * while the optional ones treat absent and null alike.
 */
#include "http/json_fields.h"

#include "http/api_error.h"

#include <cmath>

namespace veltro::server {

namespace {
// Builds the error but leaves the throw to the caller. For key "size" the text reads: "size" must
// be an integer.
ApiError missing(const QString& key, const char* type) {
    return badRequest(QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(type)));
}
}  // namespace

QString requireString(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    if (!v.isString()) throw missing(key, "a string");
    return v.toString();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    // An empty string is a value, not an absence.
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) throw missing(key, "a string or null");
    return v.toString();
}

qint64 requireInteger(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    const double d = v.toDouble(std::nan(""));
    // JSON numbers arrive as doubles, which hold whole numbers exactly up to 2^53, about 9.007e15;
    // the bound stays just below that. So 3.0 passes and 3.5 is refused.
    if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 9.0e15)
        throw missing(key, "an integer");
    return qint64(d);
}

double requireNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble())) throw missing(key, "a number");
    return v.toDouble();
}

bool optionalBool(const QJsonObject& object, const QString& key, bool fallback) {
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isBool()) throw missing(key, "a boolean");
    return v.toBool();
}

QJsonObject requireObject(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    if (!v.isObject()) throw missing(key, "an object");
    return v.toObject();
}

QJsonArray requireArray(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    if (!v.isArray()) throw missing(key, "a list");
    return v.toArray();
}

qint64 requireId(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    bool ok = false;
    qint64 id = 0;
    if (v.isString()) {
        // "42" and 42 give the same id; "42x" leaves ok false and is a 400.
        id = v.toString().toLongLong(&ok);
    } else if (v.isDouble() && v.toDouble() == std::floor(v.toDouble())) {
        id = qint64(v.toDouble());
        ok = true;
    }
    if (!ok) throw missing(key, "an id");
    // Zero or a negative number is well formed but names nothing, hence not found instead of a
    // validation error.
    if (id <= 0) throw notFound(QStringLiteral("no such %1").arg(key));
    return id;
}

}  // namespace veltro::server
