/*
 * Keeps a stack of pages and derives from its top what is displayed. Each change of the stack ends
 * in settle, which applies the redirect, stores the route match of the top page and emits changed.
 * The screen, argument and key getters read that stored match, so the stack must not change
 * without settle. The stack is never empty, because pop refuses to remove the last page.
 */
#include "core/router/app_router.h"

#include "core/logging/log_categories.h"
#include "core/router/redirect.h"

#include <QUrl>

namespace veltro {

namespace {
// Bounds the loop in settle, so that redirects pointing at each other cannot hang the program.
constexpr int kMaxRedirects = 8;
}  // namespace

Router::Router(AuthReader auth, LockReader lock, const QString& initialLocation, QObject* parent)
    : QObject(parent), m_auth(std::move(auth)), m_lock(std::move(lock)) {
    const bool useSplash = initialLocation.isEmpty() || initialLocation == QLatin1String("/");
    m_pages.append({useSplash ? QStringLiteral("/splash") : initialLocation, {}});
    settle();
}

QString Router::location() const {
    return m_pages.last().location;
}
QString Router::path() const {
    return QUrl(location()).path();
}

QUrl Router::screen() const {
    if (!m_match) return missingRouteScreen();
    return m_match->inShell ? shellScreen() : m_match->screen;
}

QVariantMap Router::screenArguments() const {
    if (!m_match) return {{QStringLiteral("location"), location()}};
    return m_match->inShell ? QVariantMap{} : m_match->arguments;
}

QString Router::screenKey() const {
    if (!m_match) return QStringLiteral("missing:") + location();
    // The key is the same for all shell routes, so going from "/chats/5" to "/chats/7" changes
    // innerKey but keeps the shell.
    return m_match->inShell ? QStringLiteral("shell") : m_match->pageKey;
}

QUrl Router::innerScreen() const {
    return inShell() ? m_match->screen : QUrl();
}
QVariantMap Router::innerArguments() const {
    return inShell() ? m_match->arguments : QVariantMap{};
}
QString Router::innerKey() const {
    return inShell() ? m_match->pageKey : QString();
}

QString Router::coveredKey() const {
    // With "/groups/5" pushed over "/chats/5" the result is "chat-5". The lower page is matched
    // again because only the top page's match is stored.
    if (!inShell() || !m_match->coversPageBelow || m_pages.size() < 2) return {};
    const Page& below = m_pages.at(m_pages.size() - 2);
    const auto match = matchRoute(QUrl(below.location).path(), below.extra);
    return match && match->inShell ? match->pageKey : QString();
}

void Router::go(const QString& location, const QVariant& extra) {
    m_pages = {{location, extra}};
    settle();
}

void Router::push(const QString& location, const QVariant& extra) {
    m_pages.append({location, extra});
    settle();
}

bool Router::pop() {
    if (m_pages.size() <= 1) return false;
    m_pages.removeLast();
    settle();
    return true;
}

void Router::refresh() {
    settle();
}

void Router::settle() {
    // Each target is checked again: an unlocked, signed-in user at "/login" is sent to "/chats" in
    // the first pass, and the second finds nothing to change. A missing reader counts as loading
    // or unlocked.
    for (int i = 0; i < kMaxRedirects; ++i) {
        const auto target = redirect(m_auth ? m_auth() : AuthState::loading(),
                                     m_lock ? m_lock() : AppLockState::unlocked, location());
        if (!target) break;
        // A redirect drops the whole stack and the extra value, so pop cannot lead back to a page
        // beneath.
        m_pages = {{*target, {}}};
    }
    const auto& page = m_pages.last();
    m_match = matchRoute(QUrl(page.location).path(), page.extra);
    qCDebug(lcRouter).noquote() << QStringLiteral("location: ") + page.location;
    emit changed();
}

}  // namespace veltro
