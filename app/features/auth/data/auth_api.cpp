#include "features/auth/data/auth_api.h"

#include "core/api/api_client.h"

#include <nlohmann/json.hpp>

namespace veltro {

namespace {

using Body = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The reply as an object; any other shape is a malformed reply.
Json replyObject(const QJsonValue& body) {
    Json json = fromQJson(body);
    if (!json.is_object()) throw JsonReadError("reply is not a JSON object");
    return json;
}

QString replyText(const QJsonValue& body, const char* key) {
    const Json object = replyObject(body);
    const Json* value = json_read::find(object, key);
    if (!value || !value->is_string()) {
        throw JsonReadError(std::string("reply: \"") + key + "\" is not text");
    }
    return QString::fromStdString(value->get<std::string>());
}

}  // namespace

AuthApi::AuthApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<AuthResult> AuthApi::login(QString login, QString password) {
    try {
        const Body body{{"login", utf8(login)}, {"password", utf8(password)}};
        const QJsonValue reply =
            co_await m_client->http().post(QStringLiteral("/auth/login"), body);
        co_return AuthResult::fromJson(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QString> AuthApi::registerEmail(QString email) {
    try {
        const Body body{{"email", utf8(email)}};
        const QJsonValue reply =
            co_await m_client->http().post(QStringLiteral("/auth/register"), body);
        co_return replyText(reply, "requestId");
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QString> AuthApi::verify(QString requestId, QString code) {
    try {
        const Body body{{"requestId", utf8(requestId)}, {"code", utf8(code)}};
        const QJsonValue reply =
            co_await m_client->http().post(QStringLiteral("/auth/verify"), body);
        co_return replyText(reply, "registrationToken");
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<AuthResult> AuthApi::complete(QString registrationToken, QString username,
                                          QString password, QString name) {
    try {
        const Body body{{"registrationToken", utf8(registrationToken)},
                        {"username", utf8(username)},
                        {"password", utf8(password)},
                        {"name", utf8(name)},
                        {"acceptedTerms", true}};
        const QJsonValue reply =
            co_await m_client->http().post(QStringLiteral("/auth/complete"), body);
        co_return AuthResult::fromJson(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> AuthApi::logout(QString refreshToken) {
    try {
        const Body body{{"refreshToken", utf8(refreshToken)}};
        co_await m_client->http().post(QStringLiteral("/auth/logout"), body);
    } catch (...) {
        // The session ends on this side whatever the server answers.
    }
}

QCoro::Task<User> AuthApi::me() {
    try {
        const QJsonValue reply = co_await m_client->http().get(QStringLiteral("/users/me"));
        co_return User::fromJson(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<User> AuthApi::patchMe(std::optional<QString> name, std::optional<QString> bio,
                                   std::optional<QString> avatarKey, std::optional<QString> phone,
                                   std::optional<QString> publicEmail) {
    try {
        Body body = Body::object();
        if (name) body["name"] = utf8(*name);
        if (bio) body["bio"] = utf8(*bio);
        if (avatarKey) body["avatarKey"] = utf8(*avatarKey);
        if (phone) body["phone"] = utf8(*phone);
        if (publicEmail) body["publicEmail"] = utf8(*publicEmail);
        const QJsonValue reply = co_await m_client->http().patch(QStringLiteral("/users/me"), body);
        co_return User::fromJson(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<User> AuthApi::setPhoneDiscoverable(bool discoverable) {
    try {
        const Body body{{"phoneDiscoverable", discoverable}};
        const QJsonValue reply = co_await m_client->http().patch(QStringLiteral("/users/me"), body);
        co_return User::fromJson(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<AuthTokens> AuthApi::changePassword(QString currentPassword, QString newPassword) {
    try {
        const Body body{{"currentPassword", utf8(currentPassword)},
                        {"newPassword", utf8(newPassword)}};
        const QJsonValue reply =
            co_await m_client->http().post(QStringLiteral("/users/me/password"), body);
        co_return AuthTokens::fromJson(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> AuthApi::deleteAccount(QString password) {
    try {
        const Body body{{"password", utf8(password)}};
        co_await m_client->http().del(QStringLiteral("/users/me"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> AuthApi::requestPhoneCode(QString phone) {
    try {
        const Body body{{"phone", utf8(phone)}};
        co_await m_client->http().post(QStringLiteral("/users/me/phone/request-code"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> AuthApi::verifyPhone(QString code, bool discoverable) {
    try {
        const Body body{{"code", utf8(code)}, {"discoverable", discoverable}};
        co_await m_client->http().post(QStringLiteral("/users/me/phone/verify"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> AuthApi::unlinkPhone() {
    try {
        co_await m_client->http().del(QStringLiteral("/users/me/phone"));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

}  // namespace veltro
