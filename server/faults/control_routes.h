// /control/*: the fault switches and the code lookups for scripts. Registered only when the
// program is started with --enable-control, and answering loopback peers only.
#pragma once

namespace veltro::server {

class Router;
struct ServerContext;

void registerControlRoutes(Router& router, ServerContext& ctx);

}  // namespace veltro::server
