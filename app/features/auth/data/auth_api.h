#pragma once

#include "core/data/user.h"
#include "features/auth/data/auth_result.h"
#include "features/auth/data/auth_tokens.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class ApiClient;

// The account endpoints of the REST API. Holds no state of its own: every request goes through
// the one ApiClient, and every failure (except of `logout`) reaches the caller as ApiException.
class AuthApi {
public:
    explicit AuthApi(std::shared_ptr<ApiClient> client);

    QCoro::Task<AuthResult> login(QString login, QString password);
    // The registration request id.
    QCoro::Task<QString> registerEmail(QString email);  // POST /auth/register
    // The registration token.
    QCoro::Task<QString> verify(QString requestId, QString code);
    QCoro::Task<AuthResult> complete(QString registrationToken, QString username, QString password,
                                     QString name);
    // Never fails: a sign-out goes on whatever the server says.
    QCoro::Task<void> logout(QString refreshToken);
    QCoro::Task<User> me();
    // Sends only the given fields; an empty text is sent as "".
    QCoro::Task<User> patchMe(std::optional<QString> name = std::nullopt,
                              std::optional<QString> bio = std::nullopt,
                              std::optional<QString> avatarKey = std::nullopt,
                              std::optional<QString> phone = std::nullopt,
                              std::optional<QString> publicEmail = std::nullopt);
    QCoro::Task<User> setPhoneDiscoverable(bool discoverable);
    QCoro::Task<AuthTokens> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<void> deleteAccount(QString password);
    QCoro::Task<void> requestPhoneCode(QString phone);
    QCoro::Task<void> verifyPhone(QString code, bool discoverable);
    QCoro::Task<void> unlinkPhone();

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
