// REST routes of the contact list: read it and remove from it. Contacts are made by the server
// (a new dialog makes its two users each other's contacts), never added by a client.
#pragma once

namespace veltro::server {

class Router;
struct ServerContext;

void registerContactRoutes(Router& router, ServerContext& ctx);

}  // namespace veltro::server
