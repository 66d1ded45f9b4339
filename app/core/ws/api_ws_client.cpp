/*
 * Builds a WebSocket client on top of the REST client: two callbacks supply its tokens, and two
 * signal connections pass on what REST requests learn about the server.
 */
#include "core/ws/api_ws_client.h"

#include "core/api/api_client.h"

namespace veltro {

std::shared_ptr<WsClient> makeApiWsClient(const std::shared_ptr<ApiClient>& api,
                                          WsSettings settings, WsRandomSource random) {
    std::weak_ptr<ApiClient> weak = api;
    auto client = std::make_shared<WsClient>(
        api->baseUrl(),
        [weak]() -> QCoro::Task<std::optional<QString>> {
            // The strong pointer is a local of the coroutine, so the REST client stays alive until
            // the token arrives, even if its other owners let go meanwhile.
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
    // The REST client talks to the same server: what its requests find tells whether the
    // server is there.
    WsClient* socket = client.get();
    // The socket is passed as a plain pointer, which adds no owner; Qt drops the connection when
    // either end is destroyed.
    QObject::connect(&api->http(), &HttpClient::serverAnswered, socket,
                     &WsClient::noteServerAnswered);
    QObject::connect(&api->http(), &HttpClient::serverUnreachable, socket,
                     &WsClient::noteServerUnreachable);
    return client;
}

}  // namespace veltro
