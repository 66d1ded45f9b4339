/*
 * Turns the manifest's JSON into an UpdateManifest. Texts are read leniently, with numbers,
 * booleans and nested values converted, while build numbers must be JSON numbers. An error in one
 * platform's object rejects the whole manifest, even when another platform's release is the one
 * wanted.
 */
#include "core/update/update_manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace veltro {

namespace {
const char* const kPlatforms[] = {"android", "windows", "linux", "web"};

// A member read as text: strings as they are, numbers in their decimal form, absent "".
QString textOf(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double: {
            const double d = value.toDouble();
            // Whole numbers print without an exponent: 1200000 gives "1200000", where the double
            // form would give "1.2e+06". The bound also keeps the cast within qint64. Other
            // numbers get six significant digits, so 1.5 stays "1.5".
            return d == std::trunc(d) && std::abs(d) < 1e15 ? QString::number(qint64(d))
                                                            : QString::number(d);
        }
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Object:
        case QJsonValue::Array:
            return QString::fromUtf8(
                value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        default:
            return {};
    }
}

// Absent and null both count as no value; any other type that is not a number throws with the full
// member name, such as "windows.buildNumber is not a number".
std::optional<double> numberOf(const QJsonObject& object, const char* key, const QString& where) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isDouble())
        throw UpdateManifestError(
            QStringLiteral("%1.%2 is not a number").arg(where, QLatin1String(key)).toStdString());
    return value.toDouble();
}

PlatformRelease readRelease(const QJsonObject& object, const QString& name) {
    PlatformRelease release;
    if (const auto build = numberOf(object, "buildNumber", name)) {
        // Checked before the cast, since converting a double outside the range of qint64 is
        // undefined.
        if (!std::isfinite(*build) || std::abs(*build) > 9e15)
            throw UpdateManifestError(
                (name + QStringLiteral(".buildNumber is out of range")).toStdString());
        // A fraction is cut towards zero: 41.9 becomes 41. Without the member the build number
        // stays 0.
        release.buildNumber = qint64(std::trunc(*build));
    }
    // Called for its type check alone: a minSupportedBuild that is not a number rejects the
    // manifest, and its value is not kept.
    numberOf(object, "minSupportedBuild", name);
    const QJsonValue url = object.value(QLatin1String("url"));
    // An absent or null address leaves url unset, which performUpdate tells apart from an empty
    // text.
    if (!url.isUndefined() && !url.isNull()) release.url = textOf(url);
    return release;
}
}  // namespace

UpdateManifest UpdateManifest::parse(const QByteArray& json) {
    // Wrapped in a list so that any JSON value decodes, not only objects and lists.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + json + ']', &error);
    // The count catches texts that are valid only inside the brackets: an empty text gives no
    // element, and "1,2" gives two.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw UpdateManifestError("malformed manifest: " + error.errorString().toStdString());
    const QJsonValue decoded = document.array().first();
    if (!decoded.isObject()) throw UpdateManifestError("bad manifest");
    const QJsonObject root = decoded.toObject();

    UpdateManifest manifest;
    const QJsonValue latest = root.value(QLatin1String("latest"));
    // Without "latest" the version and notes stay empty and the releases are still read.
    if (!latest.isUndefined() && !latest.isNull()) {
        if (!latest.isObject()) throw UpdateManifestError("latest is not an object");
        manifest.version = textOf(latest.toObject().value(QLatin1String("version")));
        manifest.notes = textOf(latest.toObject().value(QLatin1String("notes")));
    }
    for (const char* platform : kPlatforms) {
        const QJsonValue value = root.value(QLatin1String(platform));
        // A platform whose member is missing or not an object is left out without an error, and
        // the update check then reports it as unsupported.
        if (value.isObject())
            manifest.releases.insert(QString::fromLatin1(platform),
                                     readRelease(value.toObject(), QString::fromLatin1(platform)));
    }
    return manifest;
}

}  // namespace veltro
