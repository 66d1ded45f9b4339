// REST routes of the administration panel.
#pragma once

namespace veltro::server {

class Router;
class ChatService;
struct ServerContext;

// Adds everything under "/admin": statistics, users (ban, unban, administrator rights,
// deletion), chats (members, deletion), the open reports with their resolution, and a
// broadcast from the service account "veltro" to every user. Each route answers 403 to anyone
// who is not an administrator. Needs the moderation tables (registerModerationRoutes).
void registerAdminRoutes(Router& router, ServerContext& ctx, ChatService& chats);

}  // namespace veltro::server
