/*
 * Turns account operations into HTTP requests on the shared client and their replies into typed
 * values. Most methods build a small JSON body and pass the pending request to apiCall, together
 * with a reader function when the reply matters. The readers go through replyObject, which rejects
 * anything but a JSON object before a field is looked up. Sign-out is the exception: it awaits its
 * request directly and drops every failure.
 */
#include "features/auth/data/auth_api.h"

#include "core/api/api_call.h"

#include <nlohmann/json.hpp>

namespace veltro {

namespace {

using Body = nlohmann::ordered_json;

// nlohmann::json expects its strings in UTF-8, which is what toStdString produces.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// The reply as an object; any other shape is a malformed reply.
Json replyObject(const QJsonValue& body) {
    // An array, a plain value or null is refused here, so the readers below can look up fields
    // without checking the shape again.
    Json json = fromQJson(body);
    if (!json.is_object()) throw JsonReadError("reply is not a JSON object");
    return json;
}

QString replyText(const QJsonValue& body, const char* key) {
    const Json object = replyObject(body);
    const Json* value = json_read::find(object, key);
    // A missing key, null or a number throws, while an empty text passes and is returned as it is.
    if (!value || !value->is_string()) {
        throw JsonReadError(std::string("reply: \"") + key + "\" is not text");
    }
    return QString::fromStdString(value->get<std::string>());
}

// These small readers have one shape, a QJsonValue in and a typed value out, so that apiCall can
// take them as its conversion step.
AuthResult readAuthResult(const QJsonValue& reply) {
    return AuthResult::fromJson(replyObject(reply));
}
User readUser(const QJsonValue& reply) {
    return User::fromJson(replyObject(reply));
}
AuthTokens readTokens(const QJsonValue& reply) {
    return AuthTokens::fromJson(replyObject(reply));
}
QString readRequestId(const QJsonValue& reply) {
    return replyText(reply, "requestId");
}
QString readRegistrationToken(const QJsonValue& reply) {
    return replyText(reply, "registrationToken");
}

}  // namespace

AuthApi::AuthApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<AuthResult> AuthApi::login(QString login, QString password) {
    const Body body{{"login", utf8(login)}, {"password", utf8(password)}};
    return apiCall(m_client->http().post(QStringLiteral("/auth/login"), body), readAuthResult);
}

QCoro::Task<QString> AuthApi::registerEmail(QString email) {
    const Body body{{"email", utf8(email)}};
    return apiCall(m_client->http().post(QStringLiteral("/auth/register"), body), readRequestId);
}

QCoro::Task<QString> AuthApi::verify(QString requestId, QString code) {
    const Body body{{"requestId", utf8(requestId)}, {"code", utf8(code)}};
    return apiCall(m_client->http().post(QStringLiteral("/auth/verify"), body),
                   readRegistrationToken);
}

QCoro::Task<AuthResult> AuthApi::complete(QString registrationToken, QString username,
                                          QString password, QString name) {
    // The terms are always sent as accepted, so the caller must have obtained the user's consent
    // before calling this.
    const Body body{{"registrationToken", utf8(registrationToken)},
                    {"username", utf8(username)},
                    {"password", utf8(password)},
                    {"name", utf8(name)},
                    {"acceptedTerms", true}};
    return apiCall(m_client->http().post(QStringLiteral("/auth/complete"), body), readAuthResult);
}

// A coroutine of its own rather than an apiCall, so that the catch covers both building the body
// and the awaited request.
QCoro::Task<void> AuthApi::logout(QString refreshToken) {
    try {
        const Body body{{"refreshToken", utf8(refreshToken)}};
        co_await m_client->http().post(QStringLiteral("/auth/logout"), body);
    } catch (...) {
        // The session ends on this side whatever the server answers.
    }
}

QCoro::Task<User> AuthApi::me() {
    return apiCall(m_client->http().get(QStringLiteral("/users/me")), readUser);
}

QCoro::Task<User> AuthApi::patchMe(std::optional<QString> name, std::optional<QString> bio,
                                   std::optional<QString> avatarKey, std::optional<QString> phone,
                                   std::optional<QString> publicEmail) {
    // Starts as an empty object because a default Body is null: with no fields given the request
    // carries {}. A name of "" is sent as {"name":""}, while an absent one is left out, so the two
    // mean different things.
    Body body = Body::object();
    if (name) body["name"] = utf8(*name);
    if (bio) body["bio"] = utf8(*bio);
    if (avatarKey) body["avatarKey"] = utf8(*avatarKey);
    if (phone) body["phone"] = utf8(*phone);
    if (publicEmail) body["publicEmail"] = utf8(*publicEmail);
    return apiCall(m_client->http().patch(QStringLiteral("/users/me"), body), readUser);
}

// Uses the same endpoint as patchMe but sends this one field alone, leaving the other profile
// fields out of the request.
QCoro::Task<User> AuthApi::setPhoneDiscoverable(bool discoverable) {
    const Body body{{"phoneDiscoverable", discoverable}};
    return apiCall(m_client->http().patch(QStringLiteral("/users/me"), body), readUser);
}

// Returns the token pair from the reply without storing it; keeping it is up to the caller, as
// AuthController::changePassword does.
QCoro::Task<AuthTokens> AuthApi::changePassword(QString currentPassword, QString newPassword) {
    const Body body{{"currentPassword", utf8(currentPassword)}, {"newPassword", utf8(newPassword)}};
    return apiCall(m_client->http().post(QStringLiteral("/users/me/password"), body), readTokens);
}

// The password travels in the body of the DELETE request, and no reader is given because the
// caller needs only success or failure.
QCoro::Task<void> AuthApi::deleteAccount(QString password) {
    const Body body{{"password", utf8(password)}};
    return apiCall(m_client->http().del(QStringLiteral("/users/me"), body));
}

QCoro::Task<void> AuthApi::requestPhoneCode(QString phone) {
    const Body body{{"phone", utf8(phone)}};
    return apiCall(m_client->http().post(QStringLiteral("/users/me/phone/request-code"), body));
}

// Sends the code and the discoverability choice in one request, so no separate
// setPhoneDiscoverable call follows.
QCoro::Task<void> AuthApi::verifyPhone(QString code, bool discoverable) {
    const Body body{{"code", utf8(code)}, {"discoverable", discoverable}};
    return apiCall(m_client->http().post(QStringLiteral("/users/me/phone/verify"), body));
}

QCoro::Task<void> AuthApi::unlinkPhone() {
    return apiCall(m_client->http().del(QStringLiteral("/users/me/phone")));
}

}  // namespace veltro
