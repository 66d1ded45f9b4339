#pragma once

#include "platform/webrtc.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace veltro {

// The call's messages to the peer and the frames that come back. Every request but `ice` waits
// for the server's reply and fails on a time-out or a refusal.
class CallSignalling : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> invite(QString callId, QString chatId, bool video) = 0;
    virtual QCoro::Task<void> accept(QString callId, QString chatId) = 0;
    virtual QCoro::Task<void> reject(QString callId, QString chatId, QString reason) = 0;
    virtual QCoro::Task<void> offer(QString callId, QString chatId, QString sdp) = 0;
    virtual QCoro::Task<void> answer(QString callId, QString chatId, QString sdp) = 0;
    virtual QCoro::Task<void> hangup(QString callId, QString chatId, std::optional<QString> reason,
                                     std::optional<qint64> durationMs) = 0;
    // No reply; lost when it cannot be written.
    virtual void ice(QString callId, QString chatId, platform::IceCandidate candidate) = 0;
    virtual QString newCallId() = 0;

signals:
    // Every frame the server pushed; the service picks the call's own.
    void events(const QJsonObject& frame);
};

}  // namespace veltro
