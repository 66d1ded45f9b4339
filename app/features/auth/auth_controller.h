#pragma once

#include "core/session/auth_state.h"
#include "features/auth/data/auth_result.h"
#include "features/auth/local_data_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class ApiClient;
class AuthApi;
class TokenStorage;

namespace platform {
class Preferences;
}

struct AuthControllerSettings {
    // Wait between two start-up profile requests.
    std::chrono::milliseconds startupRetryWait{2000};
    // How long sign-out waits for the server to hear of it.
    std::chrono::milliseconds logoutRequestTimeout{5000};
    // Wait before the tokens are read again when the secure store did not answer (a locked
    // keyring); it doubles after each try, up to the longest.
    std::chrono::milliseconds keyringRetryWait{1000};
    std::chrono::milliseconds keyringRetryWaitMax{30000};
};

// Owns the signed-in state: decides at start whether someone is signed in, signs in and out,
// ends the session when the server refuses the refresh token, deletes the account and changes
// the password. Keeps the token pair and the cached profile in the token storage, and clears the
// local chat data whenever the signed-in account goes away or changes.
class AuthController : public QObject {
    Q_OBJECT
    Q_PROPERTY(veltro::AuthState state READ state NOTIFY stateChanged)
public:
    // Empties the local chat data; fails when it could not. Failures are caught by the
    // controller, which then leaves the data's owner as it was.
    using ClearLocalData = std::function<QCoro::Task<void>()>;
    // The account the session speaks for changed: the new user id, or "" for nobody. Called before
    // the new state is published, so the old account's connection can be dropped before anything
    // of the new session starts.
    using IdentityChanged = std::function<void(const QString& userId)>;

    // The preferences key of the unacknowledged read positions, cleared with the local data.
    static constexpr const char* unackedReadsKey = "unacked_reads_v1";

    AuthController(std::shared_ptr<AuthApi> api, std::shared_ptr<TokenStorage> tokens,
                   ClearLocalData clearLocalData,
                   std::shared_ptr<platform::Preferences> preferences,
                   AuthControllerSettings settings = {}, QObject* parent = nullptr);
    ~AuthController() override;

    AuthState state() const { return m_state; }
    // The account the local chat data was last written for; none when unknown.
    std::optional<QString> localDataOwner() const { return m_owner.read(); }

    void setOnIdentityChanged(IdentityChanged hook);
    // Routes the REST client's refused refreshes to onSessionExpired.
    void watchSessionExpiry(ApiClient& client);

    // The start-up decision. While the secure store does not answer (a locked keyring) it waits
    // and asks again, telling the user once; it fails only when the token storage cannot be read
    // otherwise (the state is then AuthUnauthenticated and the tokens stay stored for the next
    // start).
    QCoro::Task<void> bootstrap();
    // Fails with the sign-in error, after the state has become AuthUnauthenticated.
    QCoro::Task<void> login(QString login, QString password);
    QCoro::Task<void> completeRegistration(AuthResult result);
    QCoro::Task<void> logout();
    // The server refused the refresh token: signed out at once, storage cleared in the background.
    void onSessionExpired();
    // Fails with the server's error, leaving everything as it was.
    QCoro::Task<void> deleteAccount(QString password);
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    // A newer record of the signed-in user; ignored unless signed in.
    void updateUser(User user);

signals:
    void stateChanged(const veltro::AuthState& state);
    // Something the user has to hear of, in words for the bottom bar.
    void notice(const QString& text);

private:
    void setState(AuthState state);
    // Starts an operation that takes over the state; running start-up steps then stand down.
    void beginTakeover() { ++m_epoch; }

    QCoro::Task<void> _persist(AuthResult result);
    QCoro::Task<void> _cacheProfile(User user);
    QCoro::Task<std::optional<User>> _readCachedProfile();
    QCoro::Task<void> _refreshProfile(QString userId);
    // Makes the local data the given account's: clears it unless it is known to be theirs.
    QCoro::Task<void> claimLocalData(QString userId);
    // False when the data could not be cleared (the failure is written to the debug log).
    QCoro::Task<bool> clearLocalData();

    std::shared_ptr<AuthApi> m_api;
    std::shared_ptr<TokenStorage> m_tokens;
    ClearLocalData m_clearLocalData;
    std::shared_ptr<platform::Preferences> m_preferences;
    LocalDataOwner m_owner;
    AuthControllerSettings m_settings;
    IdentityChanged m_onIdentityChanged;
    AuthState m_state;
    quint64 m_epoch = 0;
};

}  // namespace veltro
