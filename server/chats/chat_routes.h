// REST routes of chats, history pages, read counts, channels, members and polls.
#pragma once

namespace veltro::server {

class Router;
class ChatService;
struct ServerContext;

void registerChatRoutes(Router& router, ServerContext& ctx, ChatService& chats);

}  // namespace veltro::server
