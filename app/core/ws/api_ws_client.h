#pragma once

#include "core/ws/ws_client.h"

#include <memory>

namespace veltro {

class ApiClient;

// The WebSocket client that signs in with the REST client's tokens: a fresh access token for each
// connection, and after a refused sign-in one renewed through the REST client's shared refresh.
// The client holds the REST client weakly: once that is gone there is no token. What the REST
// client's requests find of the server (answered, unreachable) reaches the socket's watch for
// the server's return.
std::shared_ptr<WsClient> makeApiWsClient(const std::shared_ptr<ApiClient>& api,
                                          WsSettings settings = {}, WsRandomSource random = {});

}  // namespace veltro
