/*
 * Fetches the server's WebRTC configuration and passes its ICE server list on only when each entry
 * is an object.
 */
#include "features/calls/data/rtc_api.h"

#include "core/api/api_call.h"
#include "core/data/json_read.h"

#include <QJsonObject>

namespace veltro {

namespace {
QJsonArray readIceServers(const QJsonValue& reply) {
    if (!reply.isObject()) throw JsonReadError("rtc config: reply is not a JSON object");
    const QJsonValue servers = reply.toObject().value("iceServers");
    // A missing or null list means no servers: {} gives an empty array, while {"iceServers": 5}
    // throws below.
    if (servers.isUndefined() || servers.isNull()) return {};
    if (!servers.isArray()) throw JsonReadError("rtc config: iceServers is not a JSON array");
    // One malformed entry rejects the whole list rather than being skipped.
    for (const QJsonValue& server : servers.toArray()) {
        if (!server.isObject())
            throw JsonReadError("rtc config: an ICE server is not a JSON object");
    }
    return servers.toArray();
}
}  // namespace

RtcApi::RtcApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QJsonArray> RtcApi::getIceServers() {
    return apiCall(m_client->http().get(QStringLiteral("/rtc/config")), readIceServers);
}

}  // namespace veltro
