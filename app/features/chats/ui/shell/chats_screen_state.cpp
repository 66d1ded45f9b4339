/*
 * Joins one flag of the screen's own with state held elsewhere: the search text is read from and
 * written to the chat providers, and the user is read from the auth controller, with no copy kept
 * of either. follow ties both sources to the change signals, at completion or at once when they
 * are passed to the constructor. Without a source the matching getters return empty strings.
 */
#include "features/chats/ui/shell/chats_screen_state.h"

#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"
#include "features/chats/providers/chats_providers.h"

namespace veltro {

ChatsScreenState::ChatsScreenState(QObject* parent) : QObject(parent) {}

ChatsScreenState::ChatsScreenState(ChatsProviders& providers, AuthController* auth, QObject* parent)
    : QObject(parent) {
    follow(&providers, auth);
}

void ChatsScreenState::componentComplete() {
    const ScreenServices* services = ScreenServices::forObject(this);
    follow(ChatsProviders::forObject(this), services ? services->auth() : nullptr);
}

void ChatsScreenState::follow(ChatsProviders* providers, AuthController* auth) {
    m_providers = providers;
    m_auth = auth;
    if (providers) {
        connect(providers, &ChatsProviders::chatSearchQueryChanged, this,
                &ChatsScreenState::searchQueryChanged);
    }
    if (auth) connect(auth, &AuthController::stateChanged, this, &ChatsScreenState::userChanged);
    // Sent even when a source is null, because bindings evaluated before this point read empty
    // values and must read again.
    emit searchQueryChanged();
    emit userChanged();
}

void ChatsScreenState::setSearchOpen(bool open) {
    if (open == m_searchOpen) return;
    m_searchOpen = open;
    emit searchOpenChanged();
}

QString ChatsScreenState::searchQuery() const {
    return m_providers ? m_providers->chatSearchQuery() : QString();
}

// Emits nothing itself: searchQueryChanged arrives through the connection made in follow. Without
// providers the text is dropped.
void ChatsScreenState::setSearchQuery(const QString& query) {
    if (m_providers) m_providers->setChatSearchQuery(query);
}

std::optional<User> ChatsScreenState::signedInUser() const {
    if (!m_auth || !m_auth->state().isAuthenticated() || !m_auth->state().user())
        return std::nullopt;
    return *m_auth->state().user();
}

QString ChatsScreenState::currentUserId() const {
    const std::optional<User> user = signedInUser();
    return user ? user->id : QString();
}

QString ChatsScreenState::userName() const {
    const std::optional<User> user = signedInUser();
    return user ? user->name : QString();
}

QString ChatsScreenState::userAvatarKey() const {
    const std::optional<User> user = signedInUser();
    return user ? user->avatarKey.value_or(QString()) : QString();
}

// The text is emptied for everyone sharing the providers, while the flag closes on this screen
// alone.
void ChatsScreenState::collapseSearch() {
    setSearchQuery(QString());
    setSearchOpen(false);
}

}  // namespace veltro
