// REST routes of chat folders.
#pragma once

namespace veltro::server {

class Router;
class ChatService;
struct ServerContext;

void registerFolderRoutes(Router& router, ServerContext& ctx, ChatService& chats);

}  // namespace veltro::server
