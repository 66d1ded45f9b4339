#pragma once

#include "core/update/update_status.h"
#include "platform/url_opener.h"
#include "platform/version_info.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

namespace veltro {

// The manifest address on the API origin: same scheme, host and port, the path
// "/downloads/version.json"; the default origin's when `apiBase` has no scheme or host.
QUrl resolveManifestUrl(const QUrl& apiBase);

// Fetches the update manifest with a plain HTTP client (no REST client settings, no
// authorisation) and compares the release's build number with the running program's.
class UpdateService {
public:
    struct Options {
        // The manifest member whose release this program takes.
        QString platform = QStringLiteral("windows");
        std::chrono::milliseconds timeout{15000};
    };

    UpdateService(QNetworkAccessManager& http, QUrl manifestUrl,
                  const platform::VersionInfo& version);
    UpdateService(QNetworkAccessManager& http, QUrl manifestUrl,
                  const platform::VersionInfo& version, Options options);

    // Never throws: every failure is an UpdateError with the failure's text.
    QCoro::Task<UpdateStatus> check();
    QUrl manifestUrl() const { return m_manifestUrl; }

private:
    QCoro::Task<UpdateStatus> checkOrThrow();

    QNetworkAccessManager& m_http;
    QUrl m_manifestUrl;
    const platform::VersionInfo& m_version;
    Options m_options;
};

// Opens the release's download address in the browser: false without an address; an address
// that is not http(s), or that the system refuses, throws OpenUrlError.
bool performUpdate(platform::UrlOpener* opener, const PlatformRelease& release);

}  // namespace veltro
