/*
 * Puts the call signalling interface onto a WsClient that it holds by reference and does not own.
 * The steps that set up or end a call are coroutines to be awaited, whereas `ice` returns nothing,
 * so its caller has no result to wait for.
 */
#pragma once

#include "features/calls/data/call_signalling.h"

namespace veltro {

class WsClient;

// The call's signalling over the application's WebSocket connection.
class WsCallSignalling : public CallSignalling {
    Q_OBJECT
public:
    // `ws` outlives this.
    explicit WsCallSignalling(WsClient& ws, QObject* parent = nullptr);

    QCoro::Task<void> invite(QString callId, QString chatId, bool video) override;
    QCoro::Task<void> accept(QString callId, QString chatId) override;
    QCoro::Task<void> reject(QString callId, QString chatId, QString reason) override;
    QCoro::Task<void> offer(QString callId, QString chatId, QString sdp) override;
    QCoro::Task<void> answer(QString callId, QString chatId, QString sdp) override;
    QCoro::Task<void> hangup(QString callId, QString chatId, std::optional<QString> reason,
                             std::optional<qint64> durationMs) override;
    void ice(QString callId, QString chatId, platform::IceCandidate candidate) override;
    QString newCallId() override;

private:
    // Being a reference, it cannot be pointed at another client later: a new client needs a new
    // signalling object.
    WsClient& m_ws;
};

}  // namespace veltro
