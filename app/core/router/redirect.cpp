/*
 * Checks a location against the session in a fixed order in which the first rule that applies
 * wins: loading, lock, splash, sign-in pages, administration. Later rules rely on earlier ones;
 * from the splash rule on, a signed-in session is known to be unlocked.
 */
#include "core/router/redirect.h"

#include <QUrl>
#include <QUrlQuery>

namespace veltro {

bool isAuthRoute(const QString& path) {
    return path == QLatin1String("/welcome") || path == QLatin1String("/login") ||
           path.startsWith(QLatin1String("/register"));
}

std::optional<QString> redirect(const AuthState& auth, AppLockState lock,
                                const QString& fullLocation) {
    const QUrl url(fullLocation);
    const QString path = url.path();
    const QString chats = QStringLiteral("/chats");
    const QString welcome = QStringLiteral("/welcome");

    if (auth.isLoading()) {
        if (path == QLatin1String("/splash") || isAuthRoute(path)) return std::nullopt;
        // Encoding keeps the location's own query inside the one parameter: "/chats/5?a=1" becomes
        // "/splash?from=%2Fchats%2F5%3Fa%3D1".
        return QStringLiteral("/splash?from=") +
               QString::fromLatin1(QUrl::toPercentEncoding(fullLocation));
    }
    const bool signedIn = auth.isAuthenticated();
    // The lock counts only for a signed-in user; a signed-out one at "/lock" goes to the welcome
    // page.
    const bool locked = signedIn && lock == AppLockState::locked;

    if (path == QLatin1String("/lock")) {
        if (!signedIn) return welcome;
        if (locked) return std::nullopt;
        return chats;
    }
    if (locked) return QStringLiteral("/lock");
    if (path == QLatin1String("/splash")) {
        if (!signedIn) return welcome;
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("from"))) {
            const QString from = query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded);
            // A splash location is refused because it would lead back here. Router runs the
            // returned location through these rules again, so "/login" still ends at "/chats".
            if (from.startsWith(QLatin1Char('/')) && !from.startsWith(QLatin1String("/splash")))
                return from;
        }
        return chats;
    }
    if (!signedIn && !isAuthRoute(path)) return welcome;
    if (signedIn && isAuthRoute(path)) return chats;
    // The slash in the prefix keeps a path such as "/administer" out of this rule.
    if (path == QLatin1String("/admin") || path.startsWith(QLatin1String("/admin/"))) {
        // The administration panel is the administrators'; everybody else goes to the chats.
        if (auth.user() && auth.user()->isAdmin) return std::nullopt;
        return chats;
    }
    return std::nullopt;
}

}  // namespace veltro
