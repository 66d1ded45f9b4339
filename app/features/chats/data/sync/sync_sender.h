#pragma once

#include "core/data/json_read.h"
#include "features/chats/data/message.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace veltro {

class SyncContext;

// One message of the user on its way: the pending copy and its chat preview, the send over the
// socket, and the server's confirmation (the reply, or the acknowledgement or copy of the
// message arriving as an event) or a refusal.
class SyncSender : public QObject {
    Q_OBJECT
public:
    explicit SyncSender(SyncContext& context);

    // A pending message of the user: seq minus the time of writing in microseconds, a fresh
    // client id.
    Message pendingMessage(const QString& chatId, MessageKind kind, const QString& text,
                           std::optional<qint64> replyToSeq) const;
    // The chat's preview, last seq and count for a message written locally, in one step.
    QCoro::Task<> showInChat(QString chatId, Message message);

    // Sends one message and answers the acknowledgement; fails when the connection it went
    // out on is lost, with the refusal, or with the socket's time-out.
    QCoro::Task<QJsonObject> send(QString chatId, QString clientMsgId, QString text, QString kind,
                                  std::optional<Json> content, std::optional<qint64> replyToSeq,
                                  std::optional<Json> forwardedFrom);
    // Turns the pending message into the confirmed one. False when nothing was confirmed
    // (unknown client id, refused values).
    QCoro::Task<bool> applyAck(Json payload);
    // An event confirmed the send of this client id: a waiting send ends with `ack`.
    void confirmByEvent(const QString& clientMsgId, const QJsonObject& ack);
    QCoro::Task<> markSendFailed(QString clientMsgId);
    // The server refused the message: it is marked failed and the refusal is published.
    QCoro::Task<> markSendRefused(QString chatId, QString clientMsgId);

    // Client ids being sent right now: no item is sent twice at the same time.
    bool isInFlight(const QString& clientMsgId) const { return m_inFlight.contains(clientMsgId); }
    void setInFlight(const QString& clientMsgId, bool inFlight);

signals:
    void confirmed(const QString& clientMsgId, const QJsonObject& ack);

private:
    SyncContext& m_ctx;
    QSet<QString> m_inFlight;
};

}  // namespace veltro
