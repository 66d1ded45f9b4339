/*
 * Registers one websocket handler per row of a table that maps a request name to the event sent to
 * the other side. A handler checks the frame and the chat, finds the other dialog member, builds
 * the event for its request type, updates the shared CallRecords where the call's state changes,
 * and then publishes to that member alone. The checks come first, so a refused frame changes no
 * record and sends no event.
 */
#include "calls/call_relay.h"

#include "calls/call_records.h"
#include "chats/chat_service.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "server_context.h"
#include "ws/ws_hub.h"

#include <memory>

namespace veltro::server {

void registerCallRelay(WsHub& hub, ServerContext& ctx, ChatService& chats) {
    struct Relay {
        const char* request;
        const char* event;
        // False for call_ice, whose handler returns no reply on success.
        bool replies;
    };
    static const Relay relays[] = {
        {"call_invite", "call_incoming", true}, {"call_accept", "call_accepted", true},
        {"call_reject", "call_rejected", true}, {"call_offer", "call_offer", true},
        {"call_answer", "call_answer", true},   {"call_hangup", "call_ended", true},
        {"call_ice", "call_ice", false},
    };
    // Lives as long as the handlers that share it.
    auto records = std::make_shared<CallRecords>(chats);
    for (const Relay& relay : relays) {
        // The row and the shared pointer are copied into the handler, but ctx and chats are held
        // by reference and must outlive the hub's handlers.
        hub.addHandler(
            relay.request,
            [&, relay, records](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
                const QString callId = requireString(p, "callId");
                const qint64 chatId = requireId(p, "chatId");
                // The sender is the socket's user; the frame names no one.
                chats.requireMember(chatId, userId);
                if (chats.chatType(chatId) != QLatin1String("dialog")) {
                    throw badRequest(QStringLiteral("calls are made in dialogs"));
                }
                const qint64 peer = chats.dialogPeer(chatId, userId);
                // dialogPeer gives 0 when the sender is the only member, as in a saved-messages
                // chat.
                if (peer == 0) throw badRequest(QStringLiteral("nobody to call"));
                QJsonObject event{{"callId", callId}, {"chatId", idText(chatId)}};
                const QString type = QLatin1String(relay.request);
                if (type == QLatin1String("call_invite")) {
                    const bool video = optionalBool(p, "video", false);
                    event.insert("fromUserId", idText(userId));
                    event.insert("video", video);
                    records->invited(callId, chatId, userId, video);
                } else if (type == QLatin1String("call_accept")) {
                    records->accepted(callId, chatId);
                } else if (type == QLatin1String("call_reject")) {
                    // A missing or non-string reason becomes "declined", which the peer receives
                    // and CallRecords treats as a missed call.
                    const QString reason = p.value("reason").toString(QStringLiteral("declined"));
                    event.insert("reason", reason);
                    records->rejected(callId, chatId, reason);
                } else if (type == QLatin1String("call_offer") ||
                           type == QLatin1String("call_answer")) {
                    event.insert("sdp", requireString(p, "sdp"));
                } else if (type == QLatin1String("call_ice")) {
                    event.insert("candidate", requireObject(p, "candidate"));
                } else if (type == QLatin1String("call_hangup")) {
                    if (p.contains("reason")) event.insert("reason", p.value("reason"));
                    // A duration that is not a JSON number counts as absent, so hungUp then
                    // chooses between "canceled" and "missed".
                    const QJsonValue duration = p.value("durationMs");
                    records->hungUp(
                        callId, chatId, userId,
                        duration.isDouble() ? std::optional(duration.toInteger()) : std::nullopt);
                }
                // On a hangup or refusal the call message has already been published by now, so it
                // goes out ahead of the event.
                if (ctx.publish) ctx.publish({peer}, QLatin1String(relay.event), event);
                if (!relay.replies) return std::nullopt;
                return WsReply{};
            });
    }
}

}  // namespace veltro::server
