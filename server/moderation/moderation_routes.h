// REST routes of blocking and reporting.
#pragma once

namespace veltro::server {

class Router;
class ChatService;
struct ServerContext;

// Creates the tables of blocks and reports when missing and adds "/blocks" and "/reports". A
// block is recorded and listed; what it changes beyond that is the server's choice, and this
// server changes nothing else (the client hides a blocked user's messages itself).
void registerModerationRoutes(Router& router, ServerContext& ctx, ChatService& chats);

}  // namespace veltro::server
