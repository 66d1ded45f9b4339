#pragma once

#include "core/data/json_read.h"
#include "features/chats/data/message.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

#include <memory>

namespace veltro {

class SyncContext;
class SyncDelta;
class SyncSender;
struct Chat;

// New messages from the socket: stored with their chat's preview and counts in one step, the
// user told of others' messages, and the server's copy of an own message taken as its
// confirmation.
class SyncIncoming {
public:
    SyncIncoming(SyncContext& context, SyncSender& sender, SyncDelta& delta);

    // The messages one chat received in a row (each a "message" event's message).
    QCoro::Task<> onIncomingMessages(std::shared_ptr<QList<QJsonObject>> batch);
    // One "message" event's message.
    QCoro::Task<> onIncomingMessage(Json object);

private:
    QCoro::Task<> applyIncoming(QList<Message> messages);
    void notifyForeignMessage(const Message& message, const Chat& chat);

    SyncContext& m_ctx;
    SyncSender& m_sender;
    SyncDelta& m_delta;
};

}  // namespace veltro
