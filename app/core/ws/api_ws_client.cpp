#include "core/ws/api_ws_client.h"

#include "core/api/api_client.h"

namespace veltro {

std::shared_ptr<WsClient> makeApiWsClient(const std::shared_ptr<ApiClient>& api,
                                          WsSettings settings, WsRandomSource random) {
    std::weak_ptr<ApiClient> weak = api;
    auto client = std::make_shared<WsClient>(
        api->baseUrl(),
        [weak]() -> QCoro::Task<std::optional<QString>> {
            const auto strong = weak.lock();
            if (!strong) co_return std::nullopt;
            co_return co_await strong->freshAccessToken();
        },
        settings, std::move(random));
    client->setTokenRenewal([weak](QString refused) -> QCoro::Task<std::optional<QString>> {
        const auto strong = weak.lock();
        if (!strong) co_return std::nullopt;
        co_return co_await strong->renewedAccessToken(std::move(refused));
    });
    return client;
}

}  // namespace veltro
