// Call signalling: each call_* request is acknowledged and relayed to the other dialog member,
// and every call that ends leaves its record in the dialog.
#pragma once

namespace veltro::server {

class ChatService;
class WsHub;
struct ServerContext;

void registerCallRelay(WsHub& hub, ServerContext& ctx, ChatService& chats);

}  // namespace veltro::server
