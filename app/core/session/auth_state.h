#pragma once

#include "core/data/user.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace veltro {

// Who is signed in, as the screens and the per-session services see it: still deciding
// (`AuthLoading`, also while a sign-in or sign-out runs), nobody (`AuthUnauthenticated`), or a user
// (`Authenticated`). A value type; copies share the user record.
class AuthState {
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool loading READ isLoading CONSTANT)
    Q_PROPERTY(bool authenticated READ isAuthenticated CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
public:
    enum class Kind { AuthLoading, AuthUnauthenticated, Authenticated };
    Q_ENUM(Kind)

    AuthState() = default;  // AuthLoading
    static AuthState loading() { return AuthState(); }
    static AuthState unauthenticated() { return AuthState(Kind::AuthUnauthenticated, nullptr); }
    static AuthState authenticated(User user) {
        return AuthState(Kind::Authenticated, std::make_shared<const User>(std::move(user)));
    }

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::AuthLoading; }
    bool isUnauthenticated() const { return m_kind == Kind::AuthUnauthenticated; }
    bool isAuthenticated() const { return m_kind == Kind::Authenticated; }
    // The signed-in user; null unless `Authenticated`.
    const User* user() const { return m_user.get(); }
    // The signed-in user's id; empty unless `Authenticated`.
    QString userId() const { return m_user ? m_user->id : QString(); }

private:
    AuthState(Kind kind, std::shared_ptr<const User> user)
        : m_kind(kind), m_user(std::move(user)) {}

    Kind m_kind = Kind::AuthLoading;
    std::shared_ptr<const User> m_user;
};

}  // namespace veltro

Q_DECLARE_METATYPE(veltro::AuthState)
