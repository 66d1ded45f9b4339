// REST routes of chat folders and contacts.
#pragma once

namespace veltro::server {

class Router;
class ChatService;
struct ServerContext;

void registerFolderRoutes(Router& router, ServerContext& ctx, ChatService& chats);
void registerContactRoutes(Router& router, ServerContext& ctx);

}  // namespace veltro::server
