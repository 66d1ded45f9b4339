// Locations, live locations and polls: sent only over a live connection, never queued.
#include "features/chats/data/sync_service.h"

#include "core/async/uncaught_error.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/sync_log.h"

namespace veltro {

namespace {
// The body with just the coordinates. sendLiveLocation adds its live fields to the object it gets
// back.
Json pointContent(double lat, double lon) {
    Json content = Json::object();
    content["lat"] = lat;
    content["lon"] = lon;
    return content;
}
}  // namespace

// Sends a stored pending location message; any failure marks it failed so that the user sees
// it and can retry it (also when the socket is down: nothing else would ever send it).
QCoro::Task<std::optional<qint64>> SyncService::sendLocationMessage(Message message, Json content) {
    // The message must carry a clientMsgId, as one from pendingMessage does; the dereference has
    // no check of its own.
    const QString id = *message.clientMsgId;
    if (!connected()) {
        co_await markSendFailed(id);
        co_return std::nullopt;
    }
    // Marked before the send suspends, so that resendInline, called for the same message
    // meanwhile, returns instead of sending it a second time.
    m_inFlight.insert(id);
    try {
        // The text stays empty because the position travels in the content. A refusal or a lost
        // connection arrives as an exception, so the lines below run with a reply in hand.
        const QJsonObject ack = co_await sendAndWatchConnection(message.chatId, id, QString(),
                                                                QStringLiteral("location"), content,
                                                                message.replyToSeq, std::nullopt);
        m_inFlight.remove(id);
        const Json payload = fromQJson(ack);
        co_await applyAck(payload);
        // The server's number for the message, which updateLiveLocation needs to address it later;
        // empty when the payload has none.
        co_return json_read::lenientNumber(payload, "seq");
    } catch (...) {
        m_inFlight.remove(id);
        qCDebug(lcSync).noquote() << QStringLiteral("location send failed: ") +
                                         describeException(std::current_exception());
    }
    // Success has returned above, so this is the failure path. It stands outside the handler
    // because co_await is not allowed inside a catch block. markSendFailed leaves a message with a
    // confirmed seq as it is.
    if (!m_disposed) co_await markSendFailed(id);
    co_return std::nullopt;
}

QCoro::Task<> SyncService::sendLocation(QString chatId, double lat, double lon,
                                        std::optional<qint64> replyToSeq) {
    Message m = pendingMessage(chatId, MessageKind::location, QString(), replyToSeq);
    // A plain point is not live and therefore has neither an expiry nor an update time.
    m.location = LocationData{lat, lon, false, std::nullopt, std::nullopt};
    co_await m_store.upsertMessage(m);
    co_await bumpChatPreview(chatId, m);
    co_await sendLocationMessage(m, pointContent(lat, lon));
}

QCoro::Task<std::optional<qint64>> SyncService::sendLiveLocation(QString chatId, qint64 periodMs,
                                                                 double lat, double lon) {
    Message m = pendingMessage(chatId, MessageKind::location, QString(), std::nullopt);
    const DateTime now = DateTime::now();
    // The period is in milliseconds and the clock in microseconds: 15 minutes are 900000 ms, which
    // adds 900000000 to now.
    m.location =
        LocationData{lat, lon, true, DateTime::fromMicros(now.micros() + periodMs * 1000), now};
    co_await m_store.upsertMessage(m);
    co_await bumpChatPreview(chatId, m);
    Json content = pointContent(lat, lon);
    content["live"] = true;
    content["livePeriodMs"] = periodMs;
    co_return co_await sendLocationMessage(m, content);
}

QCoro::Task<> SyncService::updateLiveLocation(QString chatId, qint64 seq, double lat, double lon,
                                              bool stop) {
    try {
        const std::optional<Message> m = co_await m_store.findBySeq(chatId, seq);
        if (m && m->location && !m_disposed) {
            const DateTime now = DateTime::now();
            // A position update can switch live off but not on: without stop the stored value is
            // kept, so a late position does not revive a location that has ended.
            LocationData::Changes changes{
                .lat = lat, .lon = lon, .live = stop ? false : m->location->live, .updatedAt = now};
            // Stopping ends the period now. For a plain update the field stays unset, and the
            // expiry fixed at the start is not touched.
            if (stop) changes.expiresAt = now;
            {
                const auto updated = m->copyWith({.location = m->location->copyWith(changes)});
                co_await m_store.upsertMessage(updated);
            }
        }
        // Sent even when the message was not found in the store, since the server needs just the
        // chat and seq. Without a connection the position is dropped.
        if (connected()) co_await m_ws.updateLocation(chatId, seq, lat, lon, stop);
    } catch (...) {
        // Best effort: the next position follows.
    }
}

QCoro::Task<> SyncService::sendPoll(QString chatId, QString question, QStringList options,
                                    bool multi, bool anonymous) {
    if (!connected()) {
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
    // No local message is written first, so there is nothing to mark failed: a refusal or a lost
    // connection reaches the caller as an exception.
    const QJsonObject ack = co_await sendAndWatchConnection(chatId, WsClient::newId(), QString(),
                                                            QStringLiteral("poll"), content,
                                                            std::nullopt, std::nullopt);
    co_await applyAck(fromQJson(ack));
}

QCoro::Task<> SyncService::resendInline(Message message) {
    // These checks cover the dereferences of location and clientMsgId below. Other kinds are left
    // untouched.
    if (message.kind != MessageKind::location || !message.location || !message.clientMsgId) {
        co_return;
    }
    const QString id = *message.clientMsgId;
    // The first attempt is still running and will settle the message's state itself.
    if (m_inFlight.contains(id)) co_return;
    if (!connected()) {
        // Nothing else would send it: show it as failed again so that it can be retried.
        co_await markSendFailed(id);
        co_return;
    }
    m_inFlight.insert(id);
    bool failed = false;
    try {
        const QJsonObject ack = co_await sendAndWatchConnection(
            message.chatId, id, QString(), QStringLiteral("location"),
            pointContent(message.location->lat, message.location->lon), message.replyToSeq,
            std::nullopt);
        m_inFlight.remove(id);
        co_await applyAck(fromQJson(ack));
    } catch (...) {
        m_inFlight.remove(id);
        // Noted here and handled after the block, because a catch block cannot co_await.
        failed = true;
    }
    // Refused, or still pending and in no queue: show it as failed so that it can be retried.
    if (failed && !m_disposed) co_await markSendFailed(id);
}

}  // namespace veltro
