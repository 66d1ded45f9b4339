// WebSocket requests on messages: send, read, edit, delete, reactions, pins, votes, locations,
// presence and typing.
#pragma once

namespace veltro::server {

class ChatService;
class WsHub;
struct ServerContext;

void registerMessageHandlers(WsHub& hub, ServerContext& ctx, ChatService& chats);

}  // namespace veltro::server
