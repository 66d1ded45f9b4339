// Incoming frames wait here for their chat's turn; a chat's messages that arrive while it is
// busy are applied together.
#include "features/chats/data/sync_service.h"

#include "core/async/uncaught_error.h"
#include "features/chats/data/sync_log.h"

namespace veltro {

namespace {

// The chat an event frame is about; empty for frames about no one chat (polls, presence,
// folders), which share one queue.
QString eventChat(const QJsonObject& payload) {
    const QJsonValue chatId = payload.value(QLatin1String("chatId"));
    if (chatId.isString()) return chatId.toString();
    const QJsonValue message = payload.value(QLatin1String("message"));
    return message.toObject().value(QLatin1String("chatId")).toString();
}

using Handler = std::function<QCoro::Task<>(SyncService&)>;

// Parameters, not captures: what the handler needs lives in this coroutine, not in a closure.
QCoro::Task<> runQueued(std::weak_ptr<SyncService> weak, Handler handler) {
    const std::shared_ptr<SyncService> self = weak.lock();
    if (!self || self->isDisposed()) co_return;
    co_await handler(*self);
}

}  // namespace

void SyncService::queueEvent(const QJsonObject& frame) {
    // Handlers of one chat never interleave, so a burst is applied in order; and only a few run
    // at once, so a burst waits as frames instead of as thousands of running handlers.
    const QJsonObject payload = frame.value(QLatin1String("payload")).toObject();
    const QString chat = eventChat(payload);
    const QJsonValue message = payload.value(QLatin1String("message"));
    const bool isMessage = frame.value(QLatin1String("type")).toString() == QLatin1String("message") &&
                           message.isObject();
    const std::weak_ptr<SyncService> weak = weak_from_this();
    if (!isMessage) {
        // Whatever comes next for the chat is applied after this frame, not with earlier ones.
        m_openBatches.remove(chat);
        m_events.post(chat, [weak, frame] {
            return runQueued(weak, [frame](SyncService& self) { return self.onEvent(frame); });
        });
        return;
    }
    const std::shared_ptr<QList<QJsonObject>> open = m_openBatches.value(chat);
    if (open && open->size() < std::max(1, m_settings.messagesPerBatch)) {
        open->append(message.toObject());
        return;
    }
    auto batch = std::make_shared<QList<QJsonObject>>();
    batch->append(message.toObject());
    m_openBatches.insert(chat, batch);
    m_events.post(chat, [weak, chat, batch] {
        return runQueued(weak, [chat, batch](SyncService& self) {
            // From here on the batch is taken: later messages start the next one.
            const auto open = self.m_openBatches.constFind(chat);
            if (open != self.m_openBatches.cend() && *open == batch) self.m_openBatches.erase(open);
            return self.onIncomingMessages(batch);
        });
    });
}

QCoro::Task<> SyncService::onIncomingMessages(std::shared_ptr<QList<QJsonObject>> batch) {
    QList<Message> run;
    for (const QJsonObject& object : *batch) {
        if (m_disposed) co_return;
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
        if (message->clientMsgId && message->senderId == m_me) {
            QList<Message> earlier;
            earlier.swap(run);
            co_await applyIncoming(std::move(earlier));
            co_await onIncomingMessage(json);
            continue;
        }
        run.append(*message);
    }
    if (!m_disposed) co_await applyIncoming(run);
}

QCoro::Task<> SyncService::applyIncoming(QList<Message> messages) {
    if (messages.isEmpty() || m_disposed) co_return;
    // Only chats the user is in take messages. A chat not stored yet (a new dialog, being added
    // to a group) comes with the next delta sync, and its messages with it.
    QHash<QString, bool> joined;
    for (const Message& message : std::as_const(messages)) {
        if (joined.contains(message.chatId)) continue;
        const std::optional<Chat> chat = co_await m_store.getChat(message.chatId);
        if (m_disposed) co_return;
        joined.insert(message.chatId, chat.has_value());
    }
    QList<Message> accepted;
    bool unknownChat = false;
    for (Message& message : messages) {
        if (joined.value(message.chatId)) {
            // A client id names a send of this user's client: another sender's message must
            // neither replace nor pass for a pending message of ours.
            if (message.clientMsgId && message.senderId != m_me) {
                qCDebug(lcSync).noquote()
                    << QStringLiteral("client message id of another sender dropped: ") +
                           message.chatId + QLatin1Char('/') + QString::number(message.seq);
                message.clientMsgId.reset();
            }
            accepted.append(message);
            continue;
        }
        unknownChat = true;
        qCDebug(lcSync).noquote()
            << QStringLiteral("message for a chat not joined left to the sync: ") + message.chatId;
    }
    if (unknownChat) requestDeltaSync();
    if (accepted.isEmpty()) co_return;
    // Each message and its chat's preview and counts are written in one step of the store:
    // handlers must never read the chat, wait and write back an older count. A message delivered
    // twice (by the event and by the sync of the same reconnection) must not count as unread
    // twice.
    const QString me = m_me;
    const IncomingChatChange bump = [me](const Chat& chat, const Message& message,
                                         bool wasStored) {
        Chat::Changes changes{.lastSeq = std::max(chat.lastSeq, message.seq)};
        if (!chat.lastMessage || chat.lastMessage->seq <= message.seq ||
            chat.lastMessage->seq < 0) {
            changes.lastMessage = LastMessagePreview{message.seq, message.senderId, message.kind,
                                                     message.text, message.createdAt};
        }
        if (!wasStored && message.senderId != me && message.seq > chat.lastReadSeq)
            changes.unreadCount = chat.unreadCount + 1;
        return std::optional<Chat::Changes>(changes);
    };
    QList<IncomingStored> stored;
    try {
        stored = co_await m_store.storeIncomingMessages(accepted, bump);
    } catch (...) {
        // The catch-up starts after the highest stored seq and would never fetch these once a
        // later message is stored: fetch each chat again from before its first one.
        const QString reason = describeException(std::current_exception());
        for (const Message& message : std::as_const(accepted)) {
            const qint64 after = message.seq - 1;
            if (m_refetchAfter.contains(message.chatId) && m_refetchAfter[message.chatId] <= after)
                continue;
            m_refetchAfter[message.chatId] = after;
            qCDebug(lcSync).noquote()
                << QStringLiteral("message write failed, %1 is fetched again from %2: ")
                           .arg(message.chatId)
                           .arg(message.seq) +
                       reason;
        }
        requestDeltaSync();
        co_return;
    }
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const Message& message = accepted[i];
        if (stored[i].chat && message.senderId != m_me && !stored[i].wasStored)
            notifyForeignMessage(message, *stored[i].chat);
    }
}

}  // namespace veltro
