// The request operations of WsClient: what each writes and how it reads its reply.
#include "core/api/json_text.h"
#include "core/ws/ws_client.h"

namespace veltro {

namespace {

using json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

json textList(const QStringList& values) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    json list = json::array();
    for (const QString& value : values) list.push_back(utf8(value));
    return list;
}

// Only the type "error" is a refusal. Any other reply type counts as success and is not compared
// with what was asked.
bool isRefusal(const QJsonObject& reply) {
    return reply.value(QLatin1String("type")).toString() == QLatin1String("error");
}

// A missing key reads as undefined and an explicit null as null; both count as having no value.
bool hasValue(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// "<type> error: <payload, or the whole reply when it has none>"
void throwIfRefused(const QJsonObject& reply, const QString& type) {
    if (!isRefusal(reply)) return;
    const QJsonValue payload = reply.value(QLatin1String("payload"));
    const QString detail = hasValue(payload) ? jsonTextForm(payload) : jsonTextForm(reply);
    throw WsStateError(type + QStringLiteral(" error: ") + detail);
}

// A reply without a payload is a valid empty result, but a payload that is, say, an array or a
// string throws.
QJsonObject payloadObject(const QJsonObject& reply, const QString& type) {
    const QJsonValue payload = reply.value(QLatin1String("payload"));
    if (!hasValue(payload)) return {};
    if (!payload.isObject()) {
        throw WsReplyTypeError(type + QStringLiteral(" reply: the payload is not an object"));
    }
    return payload.toObject();
}

QString ackTimeout(const QString& type) {
    return type + QStringLiteral(" ack timeout");
}

}  // namespace

QCoro::Task<QJsonObject> WsClient::generic(QString type, nlohmann::ordered_json payload) {
    const QJsonObject reply =
        co_await request(type, std::move(payload), m_settings.requestTimeout, ackTimeout(type));
    // The refusal check comes first: an error reply may carry an object as payload too, and
    // payloadObject() would return it as a result.
    throwIfRefused(reply, type);
    co_return payloadObject(reply, type);
}

// Does not go through generic() because it has its own time-out, reports a refusal as a code and a
// message, and requires a payload. clientMsgId comes from the caller while request() makes a new
// id per call, so a repeated send can carry the same clientMsgId.
QCoro::Task<QJsonObject> WsClient::sendMessage(QString chatId, QString clientMsgId, QString text,
                                               QString kind, std::optional<json> content,
                                               std::optional<qint64> replyToSeq,
                                               std::optional<json> forwardedFrom) {
    // Given content replaces the text entirely; `text` is then ignored. The reply and forwarding
    // fields are put inside the content object, not beside it, and overwrite keys of the same name
    // there.
    json body = content ? *content : json{{"text", utf8(text)}};
    if (replyToSeq) body["replyToSeq"] = *replyToSeq;
    if (forwardedFrom) body["forwardedFrom"] = *forwardedFrom;
    json frame{{"chatId", utf8(chatId)},
               {"clientMsgId", utf8(clientMsgId)},
               {"kind", utf8(kind)},
               {"content", std::move(body)}};
    const QJsonObject reply =
        co_await request(QStringLiteral("send_message"), std::move(frame),
                         m_settings.sendMessageTimeout, QStringLiteral("message_ack timeout"));
    const QJsonValue payload = reply.value(QLatin1String("payload"));
    if (isRefusal(reply)) {
        // toObject() yields an empty object for any other kind of payload, so the lookups below
        // are harmless. A payload with code "x" and message "y" is rejected with those two; a
        // payload that is a bare string gives "internal_error" with the payload's text form as
        // message.
        const QJsonObject fields = payload.toObject();
        const QJsonValue code = fields.value(QLatin1String("code"));
        const QJsonValue message = fields.value(QLatin1String("message"));
        throw WsSendRejected(payload.isObject() && hasValue(code)
                                 ? jsonTextForm(code)
                                 : QStringLiteral("internal_error"),
                             payload.isObject() && hasValue(message) ? jsonTextForm(message)
                                                                     : jsonTextForm(payload));
    }
    // Stricter than payloadObject(): here a missing payload throws as well, because the caller
    // expects the acknowledgement's fields.
    if (!payload.isObject()) {
        throw WsReplyTypeError(QStringLiteral("send_message reply: the payload is not an object"));
    }
    co_return payload.toObject();
}

QCoro::Task<bool> WsClient::markRead(QString chatId, qint64 seq) {
    json payload{{"chatId", utf8(chatId)}, {"seq", seq}};
    try {
        // The reply is not inspected, so a refusal also ends in true. The catch turns both a
        // time-out and a dispose during the wait into false.
        co_await request(QStringLiteral("mark_read"), std::move(payload),
                         m_settings.markReadTimeout, ackTimeout(QStringLiteral("mark_read")));
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<QJsonObject> WsClient::getPresence(QStringList userIds) {
    // Asking about nobody is answered locally, without a frame or a wait.
    if (userIds.isEmpty()) co_return QJsonObject();
    json payload{{"userIds", textList(userIds)}};
    co_return co_await generic(QStringLiteral("get_presence"), std::move(payload));
}

QCoro::Task<QJsonObject> WsClient::editMessage(QString chatId, qint64 seq, QString text) {
    // Not a coroutine itself: the payload is built before generic() is called and moves into its
    // by-value parameter, so nothing refers to this function's arguments once it has returned. The
    // methods below that return generic() directly work the same way.
    return generic(QStringLiteral("edit_message"),
                   {{"chatId", utf8(chatId)}, {"seq", seq}, {"content", {{"text", utf8(text)}}}});
}

QCoro::Task<QJsonObject> WsClient::deleteMessage(QString chatId, qint64 seq) {
    return generic(QStringLiteral("delete_message"), {{"chatId", utf8(chatId)}, {"seq", seq}});
}

QCoro::Task<QJsonObject> WsClient::setReaction(QString chatId, qint64 seq, QString emoji) {
    return generic(QStringLiteral("set_reaction"),
                   {{"chatId", utf8(chatId)}, {"seq", seq}, {"emoji", utf8(emoji)}});
}

QCoro::Task<QJsonObject> WsClient::removeReaction(QString chatId, qint64 seq, QString emoji) {
    return generic(QStringLiteral("remove_reaction"),
                   {{"chatId", utf8(chatId)}, {"seq", seq}, {"emoji", utf8(emoji)}});
}

QCoro::Task<QJsonObject> WsClient::pin(QString chatId, qint64 seq) {
    return generic(QStringLiteral("pin"), {{"chatId", utf8(chatId)}, {"seq", seq}});
}

QCoro::Task<QJsonObject> WsClient::unpin(QString chatId) {
    return generic(QStringLiteral("unpin"), {{"chatId", utf8(chatId)}});
}

QCoro::Task<QJsonObject> WsClient::vote(QString pollId, QStringList optionIds) {
    // An empty optionIds is still sent, as an empty array, unlike the empty list in getPresence().
    return generic(QStringLiteral("vote"),
                   {{"pollId", utf8(pollId)}, {"optionIds", textList(optionIds)}});
}

QCoro::Task<QJsonObject> WsClient::updateLocation(QString chatId, qint64 seq, double latitude,
                                                  double longitude, bool stop) {
    json payload{{"chatId", utf8(chatId)}, {"seq", seq}, {"lat", latitude}, {"lon", longitude}};
    // The key is present only when sharing stops; an ordinary update leaves it out and does not
    // send false. The coordinates are sent in both cases.
    if (stop) payload["stop"] = true;
    return generic(QStringLiteral("update_location"), std::move(payload));
}

void WsClient::typing(QString chatId) {
    // Without an id no reply can be matched, so nothing enters m_pending. During a back-off wait
    // there is no channel and the notice is dropped; a channel that is still opening queues it. A
    // failed write still triggers a reconnect.
    sendFrame({{"type", "typing"}, {"payload", {{"chatId", utf8(chatId)}}}});
}

void WsClient::callIce(QString callId, QString chatId, nlohmann::ordered_json candidate) {
    // The candidate is passed on as the JSON it came in, without a look at its fields.
    sendFrame({{"type", "call_ice"},
               {"payload",
                {{"callId", utf8(callId)}, {"chatId", utf8(chatId)}, {"candidate", candidate}}}});
}

QCoro::Task<void> WsClient::callInvite(QString callId, QString chatId, bool video) {
    json payload{{"callId", utf8(callId)}, {"chatId", utf8(chatId)}, {"video", video}};
    // The reply's payload is discarded, but the await still matters: through it a refusal or a
    // time-out reaches the caller as an exception. The other call requests below do the same.
    co_await generic(QStringLiteral("call_invite"), std::move(payload));
}

QCoro::Task<void> WsClient::callAccept(QString callId, QString chatId) {
    json payload{{"callId", utf8(callId)}, {"chatId", utf8(chatId)}};
    co_await generic(QStringLiteral("call_accept"), std::move(payload));
}

QCoro::Task<void> WsClient::callReject(QString callId, QString chatId, QString reason) {
    // The reason is written even when empty, whereas callHangup() can leave its own out.
    json payload{{"callId", utf8(callId)}, {"chatId", utf8(chatId)}, {"reason", utf8(reason)}};
    co_await generic(QStringLiteral("call_reject"), std::move(payload));
}

QCoro::Task<void> WsClient::callOffer(QString callId, QString chatId, QString sdp) {
    // The sdp text travels as a single JSON string; its line breaks are escaped when sendFrame()
    // dumps the frame.
    json payload{{"callId", utf8(callId)}, {"chatId", utf8(chatId)}, {"sdp", utf8(sdp)}};
    co_await generic(QStringLiteral("call_offer"), std::move(payload));
}

QCoro::Task<void> WsClient::callAnswer(QString callId, QString chatId, QString sdp) {
    json payload{{"callId", utf8(callId)}, {"chatId", utf8(chatId)}, {"sdp", utf8(sdp)}};
    co_await generic(QStringLiteral("call_answer"), std::move(payload));
}

QCoro::Task<void> WsClient::callHangup(QString callId, QString chatId,
                                       std::optional<QString> reason,
                                       std::optional<qint64> durationMs) {
    json payload{{"callId", utf8(callId)}, {"chatId", utf8(chatId)}};
    // An absent value leaves its key out instead of writing null. The optional is tested and not
    // its content, so a duration of 0 is still sent.
    if (reason) payload["reason"] = utf8(*reason);
    if (durationMs) payload["durationMs"] = *durationMs;
    co_await generic(QStringLiteral("call_hangup"), std::move(payload));
}

}  // namespace veltro
