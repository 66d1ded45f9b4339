#pragma once

#include "core/data/json_read.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace veltro {

class SyncContext;
class SyncIncoming;
class SyncPresence;
class SyncReads;
class SyncSender;

// Every event frame of the socket, handed by its type to the part that owns what it changes
// (one table, `m_handlers`), and the handlers of the server's changes of stored messages and
// chats. A new event type is one entry of the table.
class SyncEvents {
public:
    SyncEvents(SyncContext& context, SyncSender& sender, SyncIncoming& incoming, SyncReads& reads,
               SyncPresence& presence, const std::function<void()>& onFoldersChanged);

    QCoro::Task<> onEvent(QJsonObject frame);
    // Every type of the table.
    QStringList types() const { return m_handlers.keys(); }

private:
    // A frame's payload; an empty object when it has none.
    using Handler = std::function<QCoro::Task<>(QJsonObject payload)>;

    QCoro::Task<> onAck(QJsonObject payload);
    QCoro::Task<> onMessage(Json payload);
    QCoro::Task<> onFolders(Json payload);
    QCoro::Task<> onPollUpdate(Json payload);
    QCoro::Task<> onReactionUpdate(Json payload);
    QCoro::Task<> onPinUpdate(Json payload);
    QCoro::Task<> onMessageEdited(Json payload);
    QCoro::Task<> onMessageDeleted(Json payload);
    QCoro::Task<> onMessageUpdated(Json payload);
    QCoro::Task<> onChatDeleted(Json payload);

    SyncContext& m_ctx;
    SyncSender& m_sender;
    SyncIncoming& m_incoming;
    const std::function<void()>& m_onFoldersChanged;
    QHash<QString, Handler> m_handlers;  // event type -> its handler
};

}  // namespace veltro
