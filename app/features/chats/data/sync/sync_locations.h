#pragma once

#include "core/data/json_read.h"
#include "features/chats/data/message.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace veltro {

class SyncContext;
class SyncSender;

// Locations, live locations and polls: sent only over a live connection, never queued.
class SyncLocations {
public:
    SyncLocations(SyncContext& context, SyncSender& sender);

    QCoro::Task<> sendLocation(QString chatId, double lat, double lon,
                               std::optional<qint64> replyToSeq);
    // The confirmed seq, or none (the message is then marked failed).
    QCoro::Task<std::optional<qint64>> sendLiveLocation(QString chatId, qint64 periodMs, double lat,
                                                        double lon);
    QCoro::Task<> updateLiveLocation(QString chatId, qint64 seq, double lat, double lon, bool stop);
    // Throws when the poll could not be sent (also when the socket is down).
    QCoro::Task<> sendPoll(QString chatId, QString question, QStringList options, bool multi,
                           bool anonymous);
    // Sends a failed location message again; marks it failed once more when that fails.
    QCoro::Task<> resendInline(Message message);

private:
    QCoro::Task<std::optional<qint64>> sendLocationMessage(Message message, Json content);
    QCoro::Task<> markFailed(Message message, std::exception_ptr failure);

    SyncContext& m_ctx;
    SyncSender& m_sender;
};

}  // namespace veltro
