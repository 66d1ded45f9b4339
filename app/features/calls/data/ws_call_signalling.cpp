/*
 * Adapts the socket client to the call signalling interface. Requests go straight to the client
 * and its task is returned as it is, so whoever awaits it sees the client's own result or failure.
 * Pushed frames come the other way, from the event router through the handlers claimed in the
 * constructor to the `events` signal.
 */
#include "features/calls/data/ws_call_signalling.h"

#include "core/ws/ws_client.h"
#include "core/ws/ws_event_router.h"

namespace veltro {

// The client is held by reference, so it must outlive this object's use of it.
WsCallSignalling::WsCallSignalling(WsClient& ws, QObject* parent)
    : CallSignalling(parent), m_ws(ws) {
    // All call frame types end in the same signal, unfiltered, so the receiver has to tell types
    // and calls apart.
    for (const QString& type : frameTypes()) {
        m_ws.eventRouter().claim(type, this,
                                 [this](const QJsonObject& frame) { emit events(frame); });
    }
}

QCoro::Task<void> WsCallSignalling::invite(QString callId, QString chatId, bool video) {
    return m_ws.callInvite(std::move(callId), std::move(chatId), video);
}

QCoro::Task<void> WsCallSignalling::accept(QString callId, QString chatId) {
    return m_ws.callAccept(std::move(callId), std::move(chatId));
}

QCoro::Task<void> WsCallSignalling::reject(QString callId, QString chatId, QString reason) {
    return m_ws.callReject(std::move(callId), std::move(chatId), std::move(reason));
}

QCoro::Task<void> WsCallSignalling::offer(QString callId, QString chatId, QString sdp) {
    return m_ws.callOffer(std::move(callId), std::move(chatId), std::move(sdp));
}

QCoro::Task<void> WsCallSignalling::answer(QString callId, QString chatId, QString sdp) {
    return m_ws.callAnswer(std::move(callId), std::move(chatId), std::move(sdp));
}

QCoro::Task<void> WsCallSignalling::hangup(QString callId, QString chatId,
                                           std::optional<QString> reason,
                                           std::optional<qint64> durationMs) {
    return m_ws.callHangup(std::move(callId), std::move(chatId), std::move(reason), durationMs);
}

void WsCallSignalling::ice(QString callId, QString chatId, platform::IceCandidate candidate) {
    // toStdString() yields UTF-8, the encoding nlohmann expects of its strings; the line index
    // stays a number.
    nlohmann::ordered_json body{{"candidate", candidate.candidate.toStdString()},
                                {"sdpMid", candidate.sdpMid.toStdString()},
                                {"sdpMLineIndex", candidate.sdpMLineIndex}};
    m_ws.callIce(std::move(callId), std::move(chatId), std::move(body));
}

QString WsCallSignalling::newCallId() {
    return WsClient::newId();
}

}  // namespace veltro
