#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace veltro {

class UpdateManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PlatformRelease {
    qint64 buildNumber = 0;
    std::optional<QString> url;
};

// The server's list of the newest releases, one per platform.
struct UpdateManifest {
    QString version;
    QString notes;
    // By platform name ("android", "windows", "linux", "web"), only members that were objects.
    QMap<QString, PlatformRelease> releases;

    // Throws UpdateManifestError: "bad manifest" when the text is not a JSON object, or the
    // member of the wrong type.
    static UpdateManifest parse(const QByteArray& json);
};

}  // namespace veltro
