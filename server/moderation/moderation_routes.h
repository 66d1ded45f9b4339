// REST routes of blocking and reporting.
#pragma once

#include <QtGlobal>

namespace veltro::server {

class Router;
class ChatService;
struct ServerContext;

// Creates the tables of blocks, reports and bans when missing and adds "/blocks" and "/reports".
// A block is recorded and listed, and the blocked user can no longer write to the one who
// blocked them (see below); the client hides a blocked user's messages itself.
void registerModerationRoutes(Router& router, ServerContext& ctx, ChatService& chats);

// Refuses a message with 403 from a banned account ("banned"), or into a dialog whose other
// member blocked the sender ("blocked").
void refuseUnwelcomeSender(ServerContext& ctx, ChatService& chats, qint64 chatId, qint64 senderId);

}  // namespace veltro::server
