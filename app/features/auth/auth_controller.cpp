/*
 * Drives the session between loading, authenticated and unauthenticated by joining the auth API,
 * the token storage and the clearing of local chat data. State changes go through setState, which
 * tells the identity hook before the signal. Operations that replace the session first raise
 * m_epoch, and bootstrap compares it after its waits so as not to overwrite their outcome. A new
 * account passes through claimLocalData before its tokens or profile are stored, because that step
 * may read the previous cached profile. Coroutines that touch members after a wait hold an
 * OwnerGuard, since the controller may be destroyed while they are suspended.
 */
#include "features/auth/auth_controller.h"

#include "core/api/api_client.h"
#include "core/api/one_shot.h"
#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"
#include "core/storage/token_storage.h"
#include "features/auth/data/auth_api.h"
#include "platform/preferences.h"

#include <qcorotimer.h>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace veltro {

namespace {

// A missing token and a stored empty text both count as no token.
bool nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// The cached profile as a user; none for a missing, empty or unreadable text.
std::optional<User> userFromProfileJson(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    const std::optional<Json> json = decodeJson(text->toUtf8());
    if (!json || !json->is_object()) return std::nullopt;
    // A JSON object that User::fromJson rejects counts as no cache, so start-up falls back to
    // asking the server.
    try {
        return User::fromJson(*json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const char* const kKeyringLockedNotice =
    "Хранилище паролей системы заблокировано или недоступно. Разблокируйте его — вход продолжится "
    "сам";

// The server could not answer now, so the stored tokens may well be good: no connection, a
// server error or "try later", or a 401 whose token refresh failed for such a reason (a refresh
// the server refused has already ended the session).
bool answersLater(const ApiException& error) {
    if (error.code() == QLatin1String("network")) return true;
    // An error with neither the network code nor a status counts as final. For example, 503 and
    // 429 are worth waiting for, while 403 is not.
    const std::optional<int> status = error.status();
    return status && (*status >= 500 || *status == 401 || *status == 408 || *status == 429);
}

// Turns the bool task into a void one for startDetached; an exception still passes through.
QCoro::Task<void> ignoreOutcome(QCoro::Task<bool> task) {
    co_await std::move(task);
}

// Call it only inside a catch block, where std::current_exception has an exception to describe.
QString describeCurrent() {
    return describeException(std::current_exception());
}

// Runs the sign-out request on its own, so that the caller can stop waiting for it.
QCoro::Task<void> sendLogout(std::shared_ptr<AuthApi> api, QString refreshToken,
                             std::shared_ptr<OneShot> done) {
    // AuthApi::logout swallows its failures, so finish is reached after a failed request too and
    // the waiter need not sit out its timeout.
    co_await api->logout(std::move(refreshToken));
    done->finish();
}

}  // namespace

// The preferences are copied into m_preferences and then moved into m_owner. This relies on
// m_preferences being declared first, as members are initialised in declaration order.
AuthController::AuthController(std::shared_ptr<AuthApi> api, std::shared_ptr<TokenStorage> tokens,
                               ClearLocalData clearLocalData,
                               std::shared_ptr<platform::Preferences> preferences,
                               AuthControllerSettings settings, QObject* parent)
    : QObject(parent),
      m_api(std::move(api)),
      m_tokens(std::move(tokens)),
      m_clearLocalData(std::move(clearLocalData)),
      m_preferences(preferences),
      m_owner(std::move(preferences)),
      m_settings(settings) {}

AuthController::~AuthController() = default;

void AuthController::setOnIdentityChanged(IdentityChanged hook) {
    m_onIdentityChanged = std::move(hook);
}

void AuthController::watchSessionExpiry(ApiClient& client) {
    // The client may outlive the controller, so the hook holds a QPointer and does nothing once
    // the controller is destroyed.
    client.setOnSessionExpired([self = QPointer<AuthController>(this)] {
        if (self) self->onSessionExpired();
    });
}

void AuthController::setState(AuthState state) {
    // Repeating loading or unauthenticated is dropped, but an authenticated state is always
    // published, because its user record may have changed under the same kind.
    if (!state.isAuthenticated() && state.kind() == m_state.kind()) return;
    const QString previousUser = m_state.userId();
    m_state = std::move(state);
    // The old account's connection goes before anything of the new state is seen.
    if (m_state.userId() != previousUser && m_onIdentityChanged) {
        // A throwing hook is only logged, so the state already stored is still announced to the
        // listeners.
        try {
            m_onIdentityChanged(m_state.userId());
        } catch (...) {
            qCDebug(lcAuth).noquote() << "identity change hook failed: " + describeCurrent();
        }
    }
    emit stateChanged(m_state);
}

QCoro::Task<void> AuthController::bootstrap() {
    const OwnerGuard guard(this);
    // The epoch seen at the start marks this run: a sign-in, sign-out or expiry during a wait
    // raises m_epoch, and the run then ends without touching the state.
    const quint64 epoch = m_epoch;
    const auto stillDeciding = [&] {
        return !guard.gone() && m_epoch == epoch && m_state.isLoading();
    };

    std::optional<QString> refresh;
    std::optional<QString> access;
    std::chrono::milliseconds keyringWait = m_settings.keyringRetryWait;
    // With the default settings the waits are 1000, 2000, 4000, 8000 and 16000 ms, then 30000 ms
    // each time, since 32000 is cut to the maximum.
    for (bool told = false;;
         keyringWait = std::min(keyringWait * 2, m_settings.keyringRetryWaitMax)) {
        // Carries the error text out of the handler: co_await is not allowed inside a catch block,
        // so the wait has to come after it.
        QString unanswered;
        try {
            refresh = co_await m_tokens->readRefreshToken();
            access = co_await m_tokens->readAccessToken();
            break;
        } catch (const platform::SecureStorageError& error) {
            if (error.kind() != platform::SecureStorageError::Kind::unanswered) {
                // Only the state changes here; the tokens are not cleared, so a later start can
                // try them again.
                if (stillDeciding()) setState(AuthState::unauthenticated());
                throw;
            }
            unanswered = QString::fromUtf8(error.what());
        } catch (...) {
            // An unreadable store would keep the splash screen up for good; sign-in stays possible.
            if (stillDeciding()) setState(AuthState::unauthenticated());
            throw;
        }
        // A store that does not answer yet (a locked keyring) still holds the session: the
        // decision waits for it rather than signing the user out.
        if (!stillDeciding()) co_return;
        qCDebug(lcAuth).noquote()
            << QStringLiteral("bootstrap: the tokens cannot be read yet, asking again in %1 ms: %2")
                   .arg(keyringWait.count())
                   .arg(unanswered);
        if (!told) emit notice(QString::fromUtf8(kKeyringLockedNotice));
        told = true;
        co_await QCoro::sleepFor(keyringWait);
        if (!stillDeciding()) co_return;
    }
    if (!stillDeciding()) co_return;
    // Either token alone is enough to go on; only when both are absent is the user signed out
    // without asking the server.
    if (!nonEmpty(refresh) && !nonEmpty(access)) {
        setState(AuthState::unauthenticated());
        co_return;
    }

    // With a cached profile the user is signed in without waiting for the network, and
    // _refreshProfile brings the record up to date afterwards.
    std::optional<User> cached = co_await _readCachedProfile();
    if (cached) {
        if (!stillDeciding()) co_return;
        co_await claimLocalData(cached->id);
        if (!stillDeciding()) co_return;
        const QString userId = cached->id;
        setState(AuthState::authenticated(std::move(*cached)));
        startDetached(_refreshProfile(userId));
        co_return;
    }
    if (!stillDeciding()) co_return;

    // Counts only failures that waiting is not expected to cure, and is not reset in between: 403,
    // 503, 403, 403 gives up at the last one, while a lost connection alone retries without limit.
    int failures = 0;
    for (;;) {
        try {
            User user = co_await m_api->me();
            if (!stillDeciding()) co_return;
            // Must come before _cacheProfile: with no recorded owner, claimLocalData compares
            // against the cached profile, and a profile written first would make another account's
            // data look like this user's.
            co_await claimLocalData(user.id);
            if (!stillDeciding()) co_return;
            co_await _cacheProfile(user);
            if (stillDeciding()) setState(AuthState::authenticated(std::move(user)));
            co_return;
        } catch (const ApiException& error) {
            if (!stillDeciding()) co_return;
            if (!answersLater(error) && ++failures >= 3) {
                setState(AuthState::unauthenticated());
                co_return;
            }
        } catch (...) {
            if (!stillDeciding()) co_return;
            if (++failures >= 3) {
                setState(AuthState::unauthenticated());
                co_return;
            }
        }
        co_await QCoro::sleepFor(m_settings.startupRetryWait);
        if (!stillDeciding()) co_return;
    }
}

QCoro::Task<void> AuthController::login(QString login, QString password) {
    const OwnerGuard guard(this);
    // Raised before the first wait, so a bootstrap still running cannot publish its own result
    // over this sign-in.
    beginTakeover();
    setState(AuthState::loading());
    try {
        AuthResult result = co_await m_api->login(std::move(login), std::move(password));
        if (guard.gone()) co_return;
        co_await _persist(std::move(result));
    } catch (...) {
        // Leaves the loading state before the error reaches the caller, so the interface is not
        // stuck waiting.
        if (!guard.gone()) setState(AuthState::unauthenticated());
        throw;
    }
}

QCoro::Task<void> AuthController::completeRegistration(AuthResult result) {
    beginTakeover();
    co_await _persist(std::move(result));
}

QCoro::Task<void> AuthController::_persist(AuthResult result) {
    const OwnerGuard guard(this);
    // The order matters: local data is claimed while the old cached profile is still readable, and
    // the state is published last, so listeners see a signed-in user only after the tokens are
    // written.
    co_await claimLocalData(result.user.id);
    if (guard.gone()) co_return;
    co_await m_tokens->writeTokens(result.tokens.accessToken, result.tokens.refreshToken);
    if (guard.gone()) co_return;
    co_await _cacheProfile(result.user);
    if (guard.gone()) co_return;
    setState(AuthState::authenticated(std::move(result.user)));
}

QCoro::Task<void> AuthController::logout() {
    const OwnerGuard guard(this);
    beginTakeover();
    setState(AuthState::loading());
    try {
        std::optional<QString> refresh;
        // A refresh token that cannot be read only skips the server request; the local sign-out
        // goes on.
        try {
            refresh = co_await m_tokens->readRefreshToken();
        } catch (...) {
            qCDebug(lcAuth).noquote() << "logout: readRefreshToken failed: " + describeCurrent();
        }
        if (guard.gone()) co_return;

        if (nonEmpty(refresh)) {
            // Shared between this coroutine and the detached request, so it stays valid for
            // whichever of them finishes last.
            auto done = std::make_shared<OneShot>();
            startDetached(sendLogout(m_api, *refresh, done), [](const QString& error) {
                qCDebug(lcAuth).noquote() << "logout: api.logout failed/timed out: " + error;
            });
            // Returns early when the request ends, or after 5000 ms by default; a late request
            // keeps running on its own copies of the API pointer and token.
            const bool answered = co_await done->wait(m_settings.logoutRequestTimeout);
            if (guard.gone()) co_return;
            if (!answered) {
                qCDebug(lcAuth).noquote()
                    << QStringLiteral("logout: api.logout failed/timed out: no answer within %1 ms")
                           .arg(m_settings.logoutRequestTimeout.count());
            }
        }

        // A failed clear is logged and does not stop the chat data from being cleared or the state
        // from changing.
        try {
            co_await m_tokens->clear();
        } catch (...) {
            qCDebug(lcAuth).noquote() << "logout: storage.clear failed: " + describeCurrent();
        }
        if (guard.gone()) co_return;
        co_await clearLocalData();
        if (guard.gone()) co_return;
        setState(AuthState::unauthenticated());
    } catch (...) {
        if (!guard.gone()) setState(AuthState::unauthenticated());
        throw;
    }
}

void AuthController::onSessionExpired() {
    // This method does not wait: both clears run detached, and the signed-out state is published
    // before it returns.
    beginTakeover();
    startDetached(m_tokens->clear(), [](const QString& error) {
        qCDebug(lcAuth).noquote() << "sessionExpired: storage.clear failed: " + error;
    });
    startDetached(ignoreOutcome(clearLocalData()));
    setState(AuthState::unauthenticated());
}

QCoro::Task<void> AuthController::deleteAccount(QString password) {
    const OwnerGuard guard(this);
    // Asked first, and before beginTakeover: if the server refuses, the exception leaves the
    // tokens, the local data and the state untouched.
    co_await m_api->deleteAccount(std::move(password));
    if (guard.gone()) co_return;
    beginTakeover();
    co_await m_tokens->clear();
    if (guard.gone()) co_return;
    co_await clearLocalData();
    if (guard.gone()) co_return;
    setState(AuthState::unauthenticated());
}

QCoro::Task<void> AuthController::changePassword(QString currentPassword, QString newPassword) {
    const OwnerGuard guard(this);
    // The reply carries a new token pair that replaces the stored one; the signed-in state does
    // not change.
    const AuthTokens tokens =
        co_await m_api->changePassword(std::move(currentPassword), std::move(newPassword));
    if (guard.gone()) co_return;
    co_await m_tokens->writeTokens(tokens.accessToken, tokens.refreshToken);
}

void AuthController::updateUser(User user) {
    if (!m_state.isAuthenticated()) return;
    // The state gets a copy because the record is moved into the cache write below. With an
    // unchanged user id the identity hook is not called.
    setState(AuthState::authenticated(user));
    startDetached(_cacheProfile(std::move(user)));
}

QCoro::Task<void> AuthController::_cacheProfile(User user) {
    try {
        co_await m_tokens->writeProfileJson(QString::fromUtf8(encodeJson(user.toJson())));
    } catch (...) {
        // The cache is only a head start for the next launch.
    }
}

QCoro::Task<std::optional<User>> AuthController::_readCachedProfile() {
    std::optional<QString> text;
    try {
        text = co_await m_tokens->readProfileJson();
    } catch (...) {
        text.reset();  // an unreadable cache counts as none
    }
    co_return userFromProfileJson(text);
}

QCoro::Task<void> AuthController::_refreshProfile(QString userId) {
    const OwnerGuard guard(this);
    // Only a reply for the account still signed in may replace its record.
    const auto stillSignedIn = [&] { return !guard.gone() && m_state.userId() == userId; };
    try {
        User user = co_await m_api->me();
        // The check comes before the cache write as well, so a late reply cannot put a former
        // account's profile back into storage.
        if (!stillSignedIn() || user.id != userId) co_return;
        co_await _cacheProfile(user);
        if (!stillSignedIn()) co_return;
        setState(AuthState::authenticated(std::move(user)));
    } catch (...) {
        // The cached record stays.
    }
}

QCoro::Task<void> AuthController::claimLocalData(QString userId) {
    const OwnerGuard guard(this);
    const std::optional<QString> owner = m_owner.read();
    // Example: with owner A recorded, A keeps the data and nothing is written, while B has it
    // cleared first and is recorded only if that succeeds. With no owner recorded, a cached
    // profile of B lets B keep the data and become the owner.
    bool theirs = false;
    if (owner) {
        theirs = *owner == userId;
    } else {
        // No record (older data, or the preferences failed): trust only the cached profile.
        const std::optional<User> cached = co_await _readCachedProfile();
        theirs = cached && cached->id == userId;
    }
    if (guard.gone()) co_return;
    // The data becomes theirs only once the other account's rows are gone: recorded after a
    // failed clear, the next start would show those rows to this account.
    bool cleared = theirs;
    if (!cleared) cleared = co_await clearLocalData();
    // Rewriting the same owner would only cost a preferences file write.
    if (!guard.gone() && cleared && owner != userId) m_owner.write(userId);
}

// Never touches members after its wait, which is what lets onSessionExpired run it detached. The
// result reflects only the chat data; a failure to remove the preferences key is just logged.
QCoro::Task<bool> AuthController::clearLocalData() {
    // Held by value: a detached clear may outlive the controller.
    const ClearLocalData clear = m_clearLocalData;
    const std::shared_ptr<platform::Preferences> preferences = m_preferences;
    bool cleared = true;
    try {
        co_await clear();
    } catch (...) {
        cleared = false;
        qCDebug(lcAuth).noquote() << "clearLocalData failed: " + describeCurrent();
    }
    // Runs even when the clear above failed, so the unacknowledged read positions do not depend on
    // it.
    try {
        preferences->remove(QString::fromLatin1(unackedReadsKey));
    } catch (...) {
        qCDebug(lcAuth).noquote() << "clearLocalData: unacked reads not removed: " +
                                         describeCurrent();
    }
    co_return cleared;
}

}  // namespace veltro
