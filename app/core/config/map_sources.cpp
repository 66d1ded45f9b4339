/*
 * Reads the two map settings and checks each by its own rule. For each one resolve() fetches the
 * raw text through configured(), then hands it to the matching parser, whose empty result means
 * refused. The settings are independent: refusing one leaves the other in use.
 */
#include "core/config/map_sources.h"

#include "core/logging/log_categories.h"

namespace veltro {

namespace {
// User information is refused along with other schemes and missing hosts.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// The environment's value, else the stored one; empty when neither is set.
QString configured(const char* variable, const char* key,
                   const platform::Preferences* preferences) {
    const QByteArray fromEnvironment = qgetenv(variable);
    // The environment value is returned unchecked, so one that is refused later leaves the setting
    // empty rather than falling back to the preference.
    if (!fromEnvironment.isEmpty()) return QString::fromLocal8Bit(fromEnvironment);
    if (!preferences) return {};
    try {
        return preferences->getString(QString::fromLatin1(key)).value_or(QString());
    } catch (const platform::PreferencesError& error) {
        qCWarning(lcConfig).noquote()
            << QStringLiteral("config: reading %1 failed: %2")
                   .arg(QString::fromLatin1(key), QString::fromUtf8(error.what()));
        return {};
    }
}
}  // namespace

QString MapSources::parseTileTemplate(const QString& text) {
    const QString trimmed = text.trimmed();
    // The placeholders are not valid in a strict URL; check the address with sample numbers.
    QString sample = trimmed;
    // Only the sample is filled in; the caller gets the template with its placeholders intact.
    sample.replace(QLatin1String("{z}"), QLatin1String("1"))
        .replace(QLatin1String("{x}"), QLatin1String("2"))
        .replace(QLatin1String("{y}"), QLatin1String("3"));
    const QUrl url(sample, QUrl::StrictMode);
    if (!isWebAddress(url) || url.hasFragment()) return {};
    if (!QUrl(trimmed).path().endsWith(QLatin1String("/{z}/{x}/{y}.png"))) return {};
    return trimmed;
}

QUrl MapSources::parseWebMapOrigin(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url) || url.hasQuery() || url.hasFragment()) return {};
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) return {};
    // Rebuilding from scheme, host and port drops a trailing "/".
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}

MapSources MapSources::resolve(const platform::Preferences* preferences) {
    MapSources sources;
    const QString tiles = configured(tileTemplateVariable, tileTemplateKey, preferences);
    // Unset text skips the parser, so a warning appears only for a value that was given and
    // refused.
    if (!tiles.isEmpty()) {
        sources.tileTemplate = parseTileTemplate(tiles);
        if (sources.tileTemplate.isEmpty())
            qCWarning(lcConfig).noquote() << "config: map tile address refused: " + tiles;
    }
    const QString webMap = configured(webMapOriginVariable, webMapOriginKey, preferences);
    if (!webMap.isEmpty()) {
        sources.webMapOrigin = parseWebMapOrigin(webMap);
        if (sources.webMapOrigin.isEmpty())
            qCWarning(lcConfig).noquote() << "config: web map origin refused: " + webMap;
    }
    return sources;
}

}  // namespace veltro
