#pragma once

#include <QCoroTask>
#include <QJsonArray>

#include <memory>

namespace veltro {

class ApiClient;

// The server's WebRTC settings.
class RtcApi {
public:
    explicit RtcApi(std::shared_ptr<ApiClient> client);

    // The "iceServers" of GET /rtc/config, each an object, as they came; none when absent.
    // Fails with ApiException.
    QCoro::Task<QJsonArray> getIceServers();

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
