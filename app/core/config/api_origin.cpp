/*
 * Decides which server address the client uses and which addresses it may send data to. Text from
 * the environment, the preferences or the user passes through parse(), which either rebuilds it as
 * a bare origin or gives a reason for refusing it. resolve() takes the first source that parses,
 * and store() writes only what parse() accepted.
 */
#include "core/config/api_origin.h"

#include "core/logging/log_categories.h"

#include <QHostAddress>

namespace veltro {

namespace {
bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
}  // namespace

ApiOrigin::Parsed ApiOrigin::parse(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return {std::nullopt, QStringLiteral("not a valid server address: \"%1\"").arg(text)};
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        return {std::nullopt,
                QStringLiteral("the server address must start with https://: \"%1\"").arg(text)};
    }
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host())) {
        return {
            std::nullopt,
            QStringLiteral("plain http is allowed only for a loopback server; use https: \"%1\"")
                .arg(text)};
    }
    // A lone "/" is let through because it adds nothing to the origin; it is dropped by the
    // rebuild below.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/"))) {
        return {std::nullopt,
                QStringLiteral("the server address must be an origin only (scheme, host, port): "
                               "\"%1\"")
                    .arg(text)};
    }
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host());
    origin.setPort(url.port());
    return {origin, {}};
}

bool ApiOrigin::allowsTransport(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl ApiOrigin::resolve(const platform::Preferences* preferences) {
    const QByteArray fromEnvironment = qgetenv(environmentVariable);
    // An empty variable counts as unset, and a refused one falls through to the stored preference.
    if (!fromEnvironment.isEmpty()) {
        const auto parsed = parse(QString::fromLocal8Bit(fromEnvironment));
        if (parsed.origin) return *parsed.origin;
        qCWarning(lcConfig).noquote() << "config: VELTRO_API_ORIGIN refused, " + parsed.error;
    }
    if (preferences) {
        std::optional<QString> stored;
        // A failed read is logged and treated like a missing value, so the default still applies.
        try {
            stored = preferences->getString(QString::fromLatin1(preferenceKey));
        } catch (const platform::PreferencesError& error) {
            qCWarning(lcConfig).noquote()
                << "config: reading the server address failed: " + QString::fromUtf8(error.what());
        }
        if (stored && !stored->isEmpty()) {
            const auto parsed = parse(*stored);
            if (parsed.origin) return *parsed.origin;
            qCWarning(lcConfig).noquote()
                << "config: stored server address refused, " + parsed.error;
        }
    }
    // Dereferenced without a check: defaultOrigin must itself satisfy parse().
    return *parse(QString::fromLatin1(defaultOrigin)).origin;
}

std::optional<QString> ApiOrigin::store(platform::Preferences& preferences, const QString& text) {
    const auto parsed = parse(text);
    if (!parsed.origin) return parsed.error;
    // The normal form is stored, not the text as typed.
    preferences.setString(QString::fromLatin1(preferenceKey), parsed.origin->toString());
    return std::nullopt;
}

}  // namespace veltro
