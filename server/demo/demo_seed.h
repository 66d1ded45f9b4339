// The demo data: two accounts and a few chats of each kind with some history.
#pragma once

namespace veltro::server {

class ChatService;
struct ServerContext;

// Does nothing when the demo account exists already (a database file that was seeded before).
void seedDemo(ServerContext& ctx, ChatService& chats);

}  // namespace veltro::server
