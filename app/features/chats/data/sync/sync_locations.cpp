/*
 * Sends locations and polls over the socket and moves live locations that were already sent. A
 * location is stored as a pending message and shown in its chat before it is sent, so a failed
 * send has a message to mark and resendInline can send it again under the same client id. The
 * sender's in-flight mark covers the send and keeps a resend from doubling it. A poll is not
 * stored beforehand, so its errors go to the caller. Live updates need the seq that the first send
 * returned.
 */
#include "features/chats/data/sync/sync_locations.h"

#include "core/async/uncaught_error.h"
#include "core/data/message_kind.h"
#include "core/logging/log_categories.h"
#include "core/ws/ws_client.h"
#include "core/ws/ws_errors.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync/sync_sender.h"

namespace veltro {

namespace {
Json pointContent(double lat, double lon) {
    Json content = Json::object();
    content["lat"] = lat;
    content["lon"] = lon;
    return content;
}

// Rethrowing is how the type behind an exception_ptr is found out: WsSendRejected, or a type
// derived from it, means a refusal. The pointer must not be null, which markFailed checks first.
bool isRefusal(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const WsSendRejected&) {
        return true;
    } catch (...) {
        return false;
    }
}
}  // namespace

// Marks the location message failed; a refusal by the server is published as well.
QCoro::Task<> SyncLocations::markFailed(Message message, std::exception_ptr failure) {
    // Both branches read clientMsgId unchecked, so the message must have one. A null failure
    // counts as an ordinary failed send.
    if (failure && isRefusal(failure)) {
        co_await m_sender.markSendRefused(message.chatId, *message.clientMsgId);
    } else {
        co_await m_sender.markSendFailed(*message.clientMsgId);
    }
}

SyncLocations::SyncLocations(SyncContext& context, SyncSender& sender)
    : m_ctx(context), m_sender(sender) {}

// Sends a stored pending location message; any failure marks it failed so that the user sees
// it and can retry it (also when the socket is down: nothing else would ever send it).
QCoro::Task<std::optional<qint64>> SyncLocations::sendLocationMessage(Message message,
                                                                      Json content) {
    const QString id = *message.clientMsgId;
    // The in-flight mark is not set yet, so this exit has none to take back.
    if (!m_ctx.connected() || m_ctx.disposed()) {
        co_await m_sender.markSendFailed(id);
        co_return std::nullopt;
    }
    // Set before the send starts: resendInline looks at this mark and backs off, so one id is not
    // sent twice at once.
    m_sender.setInFlight(id, true);
    std::exception_ptr failure;
    try {
        const QJsonObject ack = co_await m_sender.send(message.chatId, id, QString(),
                                                       message_kind::wire(MessageKind::location),
                                                       content, message.replyToSeq, std::nullopt);
        // The mark ends with the send, here on success and in the catch on failure. One left
        // behind would make resendInline ignore the message.
        m_sender.setInFlight(id, false);
        const Json payload = fromQJson(ack);
        co_await m_sender.applyAck(payload);
        // An ack without a seq gives nullopt, the same result as a failed send.
        co_return json_read::lenientNumber(payload, "seq");
    } catch (...) {
        m_sender.setInFlight(id, false);
        // co_await is not allowed inside a catch block, so the exception is kept and the message
        // is marked after it.
        failure = std::current_exception();
        qCDebug(lcSync).noquote() << QStringLiteral("location send failed: ") +
                                         describeException(failure);
    }
    co_await markFailed(message, failure);
    co_return std::nullopt;
}

QCoro::Task<> SyncLocations::sendLocation(QString chatId, double lat, double lon,
                                          std::optional<qint64> replyToSeq) {
    Message m = m_sender.pendingMessage(chatId, MessageKind::location, QString(), replyToSeq);
    m.location = LocationData{lat, lon, false, std::nullopt, std::nullopt};
    // Stored first because the ack and the failure marks refer to the message by its client id and
    // need it to be there.
    co_await m_ctx.store.upsertMessage(m);
    co_await m_sender.showInChat(chatId, m);
    co_await sendLocationMessage(m, pointContent(lat, lon));
}

// The returned seq is what updateLiveLocation needs to address the message; on nullopt there is
// none to update.
QCoro::Task<std::optional<qint64>> SyncLocations::sendLiveLocation(QString chatId, qint64 periodMs,
                                                                   double lat, double lon) {
    Message m = m_sender.pendingMessage(chatId, MessageKind::location, QString(), std::nullopt);
    const DateTime now = DateTime::now();
    // The period is in milliseconds and the time in microseconds: 900000 ms add 900000000 to now,
    // an end 15 minutes away.
    m.location =
        LocationData{lat, lon, true, DateTime::fromMicros(now.micros() + periodMs * 1000), now};
    co_await m_ctx.store.upsertMessage(m);
    co_await m_sender.showInChat(chatId, m);
    Json content = pointContent(lat, lon);
    // The server gets the period, not the end computed above, as extra fields beside the plain
    // point.
    content["live"] = true;
    content["livePeriodMs"] = periodMs;
    co_return co_await sendLocationMessage(m, content);
}

QCoro::Task<> SyncLocations::updateLiveLocation(QString chatId, qint64 seq, double lat, double lon,
                                                bool stop) {
    // The stored position moves even while disconnected; only the sending is skipped then. An
    // error in either step ends in the catch, so the caller does not learn of it.
    try {
        // Only the position is written, in one step: a count or reaction written meanwhile
        // stays.
        const DateTime now = DateTime::now();
        const MessageChange move = [lat, lon, stop,
                                    now](const Message& stored) -> std::optional<Message::Changes> {
            if (!stored.location) return std::nullopt;
            // Without stop, live keeps its stored value, so a position that comes in after the
            // stop does not turn sharing on again. With stop, live becomes false and the end moves
            // to now.
            LocationData::Changes changes{.lat = lat,
                                          .lon = lon,
                                          .live = stop ? false : stored.location->live,
                                          .updatedAt = now};
            if (stop) changes.expiresAt = now;
            return Message::Changes{.location = stored.location->copyWith(changes)};
        };
        co_await m_ctx.store.updateMessage(chatId, seq, move);
        if (m_ctx.connected() && !m_ctx.disposed()) {
            co_await m_ctx.ws.updateLocation(chatId, seq, lat, lon, stop);
        }
    } catch (...) {
        // Best effort: the next position follows.
    }
}

QCoro::Task<> SyncLocations::sendPoll(QString chatId, QString question, QStringList options,
                                      bool multi, bool anonymous) {
    if (!m_ctx.connected()) {
        // Telling the user is better than a poll that silently vanishes.
        throw WsStateError(QStringLiteral("poll: not connected"));
    }
    Json content = Json::object();
    content["question"] = question.toStdString();
    Json list = Json::array();
    for (const QString& option : options) list.push_back(option.toStdString());
    content["options"] = list;
    content["multi"] = multi;
    content["anonymous"] = anonymous;
    // A fresh id for each call: calling again after an error sends a new poll, not a retry of the
    // first.
    const QString clientMsgId = WsClient::newId();
    // Errors of the send leave this method uncaught, unlike those of a location, because no
    // pending message was stored here that could be marked as failed.
    const QJsonObject ack = co_await m_sender.send(chatId, clientMsgId, QString(),
                                                   message_kind::wire(MessageKind::poll), content,
                                                   std::nullopt, std::nullopt);
    co_await m_sender.applyAck(fromQJson(ack));
}

QCoro::Task<> SyncLocations::resendInline(Message message) {
    // Only a location message with a position and a client id can be sent again from here; the
    // checks also cover the values read unchecked below.
    if (message.kind != MessageKind::location || !message.location || !message.clientMsgId) {
        co_return;
    }
    const QString id = *message.clientMsgId;
    // A send under this id is still running and will settle the message itself, so a second one
    // must not start.
    if (m_sender.isInFlight(id)) co_return;
    if (!m_ctx.connected()) {
        // Nothing else would send it: show it as failed again so that it can be retried.
        co_await m_sender.markSendFailed(id);
        co_return;
    }
    m_sender.setInFlight(id, true);
    std::exception_ptr failure;
    try {
        const Json content = pointContent(message.location->lat, message.location->lon);
        // The original client id goes out again, so the ack belongs to the message already stored
        // and not to a new one.
        const QJsonObject ack = co_await m_sender.send(message.chatId, id, QString(),
                                                       message_kind::wire(MessageKind::location),
                                                       content, message.replyToSeq, std::nullopt);
        m_sender.setInFlight(id, false);
        co_await m_sender.applyAck(fromQJson(ack));
    } catch (...) {
        m_sender.setInFlight(id, false);
        failure = std::current_exception();
    }
    // Refused, or still pending and in no queue: show it as failed so that it can be retried.
    if (failure) co_await markFailed(message, failure);
}

}  // namespace veltro
