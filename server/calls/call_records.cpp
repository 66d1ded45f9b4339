/*
 * Keeps the running calls in memory by call id and writes one "call" message to the chat when a
 * call ends. invited adds the entry, accepted marks it, and rejected or hungUp remove it through
 * take before anything is recorded, so a second ending for the same id finds no entry and writes
 * nothing. An accept or ending with a chat id other than the invite's is ignored.
 */
#include "calls/call_records.h"

#include "chats/chat_service.h"

namespace veltro::server {

void CallRecords::invited(const QString& callId, qint64 chatId, qint64 callerId, bool video) {
    // An id already in use stays with its first call.
    if (m_running.contains(callId)) return;
    m_running.insert(callId, Call{chatId, callerId, video, false});
}

void CallRecords::accepted(const QString& callId, qint64 chatId) {
    auto it = m_running.find(callId);
    if (it != m_running.end() && it->chatId == chatId) it->accepted = true;
}

void CallRecords::rejected(const QString& callId, qint64 chatId, const QString& reason) {
    // The busy answer drops the entry without leaving a message.
    if (reason == QLatin1String("busy")) {
        take(callId, chatId);
        return;
    }
    if (const std::optional<Call> call = take(callId, chatId))
        record(callId, *call, QStringLiteral("missed"), std::nullopt);
}

void CallRecords::hungUp(const QString& callId, qint64 chatId, qint64 userId,
                         std::optional<qint64> durationMs) {
    const std::optional<Call> call = take(callId, chatId);
    if (!call) return;
    // A duration of 0 still counts as "ended". With none or a negative one, an accepted call or
    // one the caller gave up is "canceled", and an unanswered one closed by the other side is
    // "missed".
    if (durationMs && *durationMs >= 0) {
        record(callId, *call, QStringLiteral("ended"), durationMs);
    } else if (call->accepted || userId == call->callerId) {
        record(callId, *call, QStringLiteral("canceled"), std::nullopt);
    } else {
        record(callId, *call, QStringLiteral("missed"), std::nullopt);
    }
}

std::optional<CallRecords::Call> CallRecords::take(const QString& callId, qint64 chatId) {
    auto it = m_running.find(callId);
    if (it == m_running.end() || it->chatId != chatId) return std::nullopt;
    // Copied first, since erase invalidates the iterator.
    const Call call = *it;
    m_running.erase(it);
    return call;
}

void CallRecords::record(const QString& callId, const Call& call, const QString& status,
                         std::optional<qint64> durationMs) {
    QJsonObject content{{"callId", callId}, {"video", call.video}, {"status", status}};
    if (durationMs) content.insert("durationMs", *durationMs);
    m_chats.publishMessage(m_chats.insertMessage(call.chatId, call.callerId, "call", content));
}

}  // namespace veltro::server
