// GET /api/v1/rtc/config: the ICE servers the clients' peer connections use.
#pragma once

namespace veltro::server {

class Router;
struct ServerContext;

// Answers {"iceServers": the server's option}; with none, an empty list (host candidates only).
void registerRtcConfigRoute(Router& router, ServerContext& ctx);

}  // namespace veltro::server
