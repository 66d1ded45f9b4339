/*
 * Turns moderation actions into REST requests and their replies into values. Each method builds
 * its request from the arguments and passes it through apiCall, with readBlocks decoding the one
 * reply that carries data. The methods are not coroutines themselves: they hand back the task
 * apiCall gives them.
 */
#include "features/moderation/moderation_api.h"

#include "core/api/api_call.h"
#include "features/moderation/moderation_providers.h"

#include <stdexcept>

namespace veltro {

namespace {
using Body = nlohmann::ordered_json;

QList<BlockedUser> readBlocks(const QJsonValue& reply) {
    const Json json = fromQJson(reply);
    // A null reply counts as an empty list, while another type that is not an array is an error.
    if (json.is_null()) return {};
    if (!json.is_array()) throw JsonReadError("blocks: reply is not a JSON array");
    QList<BlockedUser> users;
    users.reserve(static_cast<qsizetype>(json.size()));
    for (const Json& element : json) {
        // One malformed element fails the whole list, so a caller does not get a shortened one.
        if (!element.is_object()) throw JsonReadError("blocks: element is not a JSON object");
        users.append(BlockedUser::fromJson(element));
    }
    return users;
}

// Leaves the key out of the body altogether instead of sending null or an empty string.
void putIfGiven(Body& body, const char* key, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) body[key] = value->toStdString();
}
}  // namespace

ModerationApi::ModerationApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

ModerationApi& ModerationApi::forObject(const QObject* context) {
    ModerationProviders* providers = ModerationProviders::forObject(context);
    // A reference is returned, so there is no way to report absence except by throwing.
    if (!providers) throw std::logic_error("ModerationApi: no chat providers on this engine");
    return providers->api();
}

QCoro::Task<void> ModerationApi::block(QString userId) {
    const Body body{{"userId", userId.toStdString()}};
    return apiCall(m_client->http().post(QStringLiteral("/blocks"), JsonBody(body)));
}

QCoro::Task<void> ModerationApi::unblock(QString userId) {
    return apiCall(
        m_client->http().del(QStringLiteral("/blocks/") + ApiClient::pathSegment(userId)));
}

QCoro::Task<QList<BlockedUser>> ModerationApi::listBlocks() {
    return apiCall(m_client->http().get(QStringLiteral("/blocks")), readBlocks);
}

QCoro::Task<void> ModerationApi::report(QString targetType, QString reasonCode,
                                        std::optional<QString> comment,
                                        std::optional<QString> targetUserId,
                                        std::optional<QString> targetChatId,
                                        std::optional<QString> targetMessageId) {
    // The body is an ordered JSON object, so its keys go out in the order they are added here.
    Body body{{"targetType", targetType.toStdString()}};
    putIfGiven(body, "targetUserId", targetUserId);
    putIfGiven(body, "targetChatId", targetChatId);
    putIfGiven(body, "targetMessageId", targetMessageId);
    body["reason"] = reasonCode.toStdString();
    // A comment of spaces alone trims to an empty string, which putIfGiven then drops.
    if (comment) putIfGiven(body, "comment", comment->trimmed());
    return apiCall(m_client->http().post(QStringLiteral("/reports"), JsonBody(body)));
}

}  // namespace veltro
