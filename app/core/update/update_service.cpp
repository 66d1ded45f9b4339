/*
 * Finds out whether a newer build exists and opens its download address. The check requests the
 * manifest, picks the release of the configured platform and compares build numbers; failures
 * travel as exceptions inside checkOrThrow and become an UpdateError value in check. Opening the
 * address is a separate step, taken later with the release that the check returned.
 */
#include "core/update/update_service.h"

#include "core/async/uncaught_error.h"
#include "core/config/api_origin.h"
#include "core/ui/open_url_io.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace veltro {

namespace {
const QString kManifestPath = QStringLiteral("/downloads/version.json");

// Built from an empty URL, so that a path, query or user name in the origin does not carry over.
// An origin without a port gives -1, which setPort takes as none.
QUrl manifestOn(const QUrl& origin) {
    QUrl url;
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    url.setPort(origin.port());
    url.setPath(kManifestPath);
    return url;
}
}  // namespace

QUrl resolveManifestUrl(const QUrl& apiBase) {
    if (apiBase.isValid() && !apiBase.scheme().isEmpty() && !apiBase.host().isEmpty())
        return manifestOn(apiBase);
    return manifestOn(QUrl(QString::fromLatin1(ApiOrigin::defaultOrigin)));
}

UpdateService::UpdateService(QNetworkAccessManager& http, QUrl manifestUrl,
                             const platform::VersionInfo& version)
    : UpdateService(http, std::move(manifestUrl), version, Options{}) {}

// The network manager and the version info are kept by reference, so both must outlive the service
// and a check still running.
UpdateService::UpdateService(QNetworkAccessManager& http, QUrl manifestUrl,
                             const platform::VersionInfo& version, Options options)
    : m_http(http),
      m_manifestUrl(std::move(manifestUrl)),
      m_version(version),
      m_options(std::move(options)) {}

QCoro::Task<UpdateStatus> UpdateService::check() {
    try {
        co_return co_await checkOrThrow();
    } catch (...) {
        co_return UpdateError{describeException(std::current_exception())};
    }
}

QCoro::Task<UpdateStatus> UpdateService::checkOrThrow() {
    QNetworkRequest request(m_manifestUrl);
    request.setTransferTimeout(int(m_options.timeout.count()));
    request.setRawHeader("Accept", "application/json, text/plain");
    // The service owns the reply that get returns; the pointer lives in the coroutine and frees it
    // on each way out, exceptions included.
    std::unique_ptr<QNetworkReply> reply(m_http.get(request));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError) {
        // The status is there only if an HTTP response came. A timeout or a failed lookup has none
        // and reports the network error's text instead.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            throw std::runtime_error("HTTP " + std::to_string(status.toInt()) + " from " +
                                     m_manifestUrl.toString().toStdString());
        throw std::runtime_error(reply->errorString().toStdString());
    }
    const UpdateManifest manifest = UpdateManifest::parse(reply->readAll());
    // The iterator points into the local manifest, so the result below copies the release out of
    // it.
    const auto release = manifest.releases.constFind(m_options.platform);
    if (release == manifest.releases.constEnd()) co_return UpdateUnsupported{};
    bool isNumber = false;
    const qint64 runningBuild = m_version.buildNumber().toLongLong(&isNumber, 10);
    // Only a strictly greater build counts: 42 against a running 41 is an update, 42 against 42 is
    // not. A running build that does not parse as a decimal number counts as 0, so a release from
    // 1 up is offered.
    if (release->buildNumber > (isNumber ? runningBuild : 0))
        co_return UpdateAvailable{manifest, *release};
    co_return UpdateUpToDate{};
}

bool performUpdate(platform::UrlOpener* opener, const PlatformRelease& release) {
    if (!release.url) return false;
    openUrl(opener, *release.url);
    return true;
}

}  // namespace veltro
