#pragma once

#include "platform/webrtc.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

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

    // The types of the frames that come back.
    static QStringList frameTypes() {
        return {QStringLiteral("call_incoming"), QStringLiteral("call_accepted"),
                QStringLiteral("call_rejected"), QStringLiteral("call_offer"),
                QStringLiteral("call_answer"),   QStringLiteral("call_ice"),
                QStringLiteral("call_ended")};
    }

signals:
    // The frames of calls the server pushed (of `frameTypes`); the service picks the call's own.
    void events(const QJsonObject& frame);
};

}  // namespace veltro
