#include "features/chats/data/sync/sync_incoming.h"

#include "core/async/uncaught_error.h"
#include "core/data/message_kind.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync/sync_delta.h"
#include "features/chats/data/sync/sync_sender.h"

namespace veltro {

SyncIncoming::SyncIncoming(SyncContext& context, SyncSender& sender, SyncDelta& delta)
    : m_ctx(context), m_sender(sender), m_delta(delta) {}

QCoro::Task<> SyncIncoming::onIncomingMessages(std::shared_ptr<QList<QJsonObject>> batch) {
    QList<Message> run;
    for (const QJsonObject& object : *batch) {
        if (m_ctx.disposed()) co_return;
        const Json json = fromQJson(QJsonValue(object));
        std::optional<Message> message;
        try {
            message = Message::fromServer(json);
        } catch (...) {
            // One unreadable message fails alone, as its own handler would.
            reportUncaughtError(std::current_exception());
            continue;
        }
        // The server's copy of an own message may confirm a pending one: that takes its own
        // path, after everything before it.
        if (message->clientMsgId && message->senderId == m_ctx.me) {
            QList<Message> earlier;
            earlier.swap(run);
            co_await applyIncoming(std::move(earlier));
            co_await onIncomingMessage(json);
            continue;
        }
        run.append(*message);
    }
    co_await applyIncoming(run);
}

QCoro::Task<> SyncIncoming::onIncomingMessage(Json object) {
    const Message message = Message::fromServer(object);
    if (message.clientMsgId && message.senderId == m_ctx.me) {
        const std::optional<Message> own =
            co_await m_ctx.store.findByClientMsgId(*message.clientMsgId);
        if (m_ctx.disposed()) co_return;
        if (own) {
            const QJsonObject ack{{"clientMsgId", *message.clientMsgId},
                                  {"seq", message.seq},
                                  {"messageId", message.serverId.value_or(QString())},
                                  {"createdAt", message.createdAt.toIsoUtc()},
                                  {"chatId", message.chatId}};
            if (!co_await m_sender.applyAck(fromQJson(ack))) co_return;
            co_await m_ctx.store.removeOutbox(*message.clientMsgId);
            m_sender.confirmByEvent(*message.clientMsgId, ack);
            co_return;
        }
    }
    QList<Message> one{message};
    co_await applyIncoming(std::move(one));
}

QCoro::Task<> SyncIncoming::applyIncoming(QList<Message> messages) {
    if (messages.isEmpty() || m_ctx.disposed()) co_return;
    // Only chats the user is in take messages. A chat not stored yet (a new dialog, being added
    // to a group) comes with the next delta sync, and its messages with it.
    QHash<QString, bool> joined;
    for (const Message& message : std::as_const(messages)) {
        if (joined.contains(message.chatId)) continue;
        const std::optional<Chat> chat = co_await m_ctx.store.getChat(message.chatId);
        if (m_ctx.disposed()) co_return;
        joined.insert(message.chatId, chat.has_value());
    }
    QList<Message> accepted;
    bool unknownChat = false;
    for (Message& message : messages) {
        if (joined.value(message.chatId)) {
            // A client id names a send of this user's client: another sender's message must
            // neither replace nor pass for a pending message of ours.
            if (message.clientMsgId && message.senderId != m_ctx.me) {
                qCDebug(lcSync).noquote()
                    << QStringLiteral("client message id of another sender dropped: ") +
                           message.chatId + QLatin1Char('/') + QString::number(message.seq);
                message.clientMsgId.reset();
            }
            accepted.append(message);
            continue;
        }
        unknownChat = true;
        qCDebug(lcSync).noquote() << QStringLiteral(
                                         "message for a chat not joined left to the sync: ") +
                                         message.chatId;
    }
    if (unknownChat) m_delta.requestDeltaSync();
    if (accepted.isEmpty()) co_return;
    // Each message and its chat's preview and counts are written in one step of the store:
    // handlers must never read the chat, wait and write back an older count. A message delivered
    // twice (by the event and by the sync of the same reconnection) must not count as unread
    // twice, nor may one the chat's count already holds: a chat list fetched after the message
    // was sent brings the server's count with it while the message's own event still waits. Only
    // the user's own newest message (confirmed before this event was stored) raises the last seq
    // without counting what came before it.
    const QString me = m_ctx.me;
    const IncomingChatChange bump = [me](const Chat& chat, const Message& message, bool wasStored) {
        Chat::Changes changes{.lastSeq = std::max(chat.lastSeq, message.seq)};
        if (!chat.lastMessage || chat.lastMessage->seq <= message.seq ||
            chat.lastMessage->seq < 0) {
            changes.lastMessage = LastMessagePreview{message.seq, message.senderId, message.kind,
                                                     message.text, message.createdAt};
        }
        const bool countedByTheList =
            message.seq <= chat.lastSeq && chat.lastMessage && chat.lastMessage->senderId != me;
        if (!wasStored && message.senderId != me && message.seq > chat.lastReadSeq &&
            !countedByTheList)
            changes.unreadCount = chat.unreadCount + 1;
        return std::optional<Chat::Changes>(changes);
    };
    QList<IncomingStored> stored;
    try {
        stored = co_await m_ctx.store.storeIncomingMessages(accepted, bump);
    } catch (...) {
        // The catch-up starts after the highest stored seq and would never fetch these once a
        // later message is stored: fetch each chat again from before its first one.
        const QString reason = describeException(std::current_exception());
        for (const Message& message : std::as_const(accepted)) {
            if (!m_delta.refetchAfter(message.chatId, message.seq - 1)) continue;
            qCDebug(lcSync).noquote()
                << QStringLiteral("message write failed, %1 is fetched again from %2: ")
                           .arg(message.chatId)
                           .arg(message.seq) +
                       reason;
        }
        m_delta.requestDeltaSync();
        co_return;
    }
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const Message& message = accepted[i];
        if (stored[i].chat && message.senderId != m_ctx.me && !stored[i].wasStored)
            notifyForeignMessage(message, *stored[i].chat);
    }
}

void SyncIncoming::notifyForeignMessage(const Message& message, const Chat& chat) {
    if (message.kind == MessageKind::system) return;
    m_ctx.publishForeignMessage(NewForeignMessage{message.chatId, chat.displayName(m_ctx.me),
                                                  message_kind::noticeWord(message.kind),
                                                  message.text, chat.muted});
}

}  // namespace veltro
