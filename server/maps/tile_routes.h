// Test map tiles for the demo and the tests: "/tiles/{z}/{x}/{y}.png", a plain picture per tile
// drawn from its numbers, for clients that name themselves (a tile server's usage rules ask for
// a User-Agent, so a request without one is refused).
#pragma once

namespace veltro::server {

class Router;

void registerTileRoutes(Router& router);

}  // namespace veltro::server
