// Incoming events of the socket, applied to the store.
#include "features/chats/data/sync_service.h"

#include "core/async/uncaught_error.h"
#include "features/chats/data/sync_log.h"

namespace veltro {

namespace {

// An absent, empty or non-string time gives no value, and the caller picks its own fallback. Text
// that is present but unreadable throws instead, which ends the handler before it has written
// anything.
std::optional<DateTime> eventTime(const Json& payload, std::string_view key) {
    const Json* value = json_read::find(payload, key);
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    const auto parsed = DateTime::parseIso(text);
    if (!parsed) throw JsonReadError(std::string(key) + ": not an ISO-8601 time");
    return parsed;
}

QString noticeKind(MessageKind kind) {
    // There is no default label, so a compiler can warn when a new kind is not handled here. Photo
    // and video share one notice kind. A system message has none, and notifyForeignMessage returns
    // before asking for it.
    switch (kind) {
        case MessageKind::text:
            return QStringLiteral("text");
        case MessageKind::photo:
        case MessageKind::video:
            return QStringLiteral("media");
        case MessageKind::file:
            return QStringLiteral("file");
        case MessageKind::voice:
            return QStringLiteral("voice");
        case MessageKind::videoNote:
            return QStringLiteral("video_note");
        case MessageKind::location:
            return QStringLiteral("location");
        case MessageKind::call:
            return QStringLiteral("call");
        case MessageKind::poll:
            return QStringLiteral("poll");
        case MessageKind::system:
            return QString();
    }
    return QString();
}

}  // namespace

// Picks the handler by the frame's type; an unknown type has no effect. The edit, delete and
// reaction handlers look a message up, wait for the result and then write the whole message back,
// so they depend on queueEvent running the frames of one chat in turn. An exception from a handler
// passes through to whoever awaits this call.
QCoro::Task<> SyncService::onEvent(QJsonObject frame) {
    if (m_disposed) co_return;
    const QString type = frame.value(QLatin1String("type")).toString();
    // Handled before the payload check because this event needs no payload.
    if (type == QLatin1String("folders_changed")) {
        if (onFoldersChanged) onFoldersChanged();
        co_return;
    }
    const QJsonValue rawPayload = frame.value(QLatin1String("payload"));
    if (!rawPayload.isObject()) co_return;
    // The handlers take this by value, so each coroutine owns its payload and pointers into it
    // stay valid across waits.
    const Json payload = fromQJson(rawPayload);
    if (type == QLatin1String("message_ack")) {
        // An acknowledgement that was not applied is not announced as a confirmed send. The second
        // check covers a service disposed during the wait.
        if (co_await applyAck(payload) && !m_disposed) {
            emit sendConfirmed(json_read::text(payload, "clientMsgId"), rawPayload.toObject());
        }
    } else if (type == QLatin1String("message")) {
        const Json* message = json_read::find(payload, "message");
        if (message && message->is_object()) co_await onIncomingMessage(*message);
    } else if (type == QLatin1String("read")) {
        co_await onRead(payload);
    } else if (type == QLatin1String("poll_update")) {
        co_await onPollUpdate(payload);
    } else if (type == QLatin1String("reaction_update")) {
        co_await onReactionUpdate(payload);
    } else if (type == QLatin1String("pin_update")) {
        co_await onPinUpdate(payload);
    } else if (type == QLatin1String("message_edited")) {
        co_await onMessageEdited(payload);
    } else if (type == QLatin1String("message_deleted")) {
        co_await onMessageDeleted(payload);
    } else if (type == QLatin1String("message_updated")) {
        co_await onMessageUpdated(payload);
    } else if (type == QLatin1String("presence")) {
        co_await applyPresence(payload);
    } else if (type == QLatin1String("chat_deleted")) {
        co_await onChatDeleted(payload);
    }
}

QCoro::Task<> SyncService::onIncomingMessage(Json object) {
    const Message message = Message::fromServer(object);
    // The server's copy of an own message is turned into an acknowledgement, so the stored copy is
    // confirmed instead of a second one being added. If the copy waits at seq -1000 and the
    // server's has seq 42, applyAck gets 42 for that client id. When no message with the id is
    // stored, it goes on to applyIncoming like a message from anyone else.
    if (message.clientMsgId && message.senderId == m_me) {
        const std::optional<Message> own = co_await m_store.findByClientMsgId(*message.clientMsgId);
        if (own && !m_disposed) {
            const QJsonObject ack{{"clientMsgId", *message.clientMsgId},
                                  {"seq", message.seq},
                                  {"messageId", message.serverId.value_or(QString())},
                                  {"createdAt", message.createdAt.toIsoUtc()},
                                  {"chatId", message.chatId}};
            // A refused acknowledgement stops here: the outbox item stays and no confirmation is
            // sent out.
            if (!co_await applyAck(fromQJson(ack)) || m_disposed) co_return;
            // The outbox item goes only after the message is confirmed, and before sendConfirmed
            // tells the listeners.
            co_await m_store.removeOutbox(*message.clientMsgId);
            if (!m_disposed) emit sendConfirmed(*message.clientMsgId, ack);
            co_return;
        }
    }
    if (m_disposed) co_return;
    QList<Message> one{message};
    co_await applyIncoming(std::move(one));
}

void SyncService::notifyForeignMessage(const Message& message, const Chat& chat) {
    // Muted chats are not filtered out here: the flag travels with the notice, and the receiver
    // decides.
    if (m_disposed || message.kind == MessageKind::system) return;
    emit newForeignMessage(NewForeignMessage{message.chatId, chat.displayName(m_me),
                                             noticeKind(message.kind), message.text, chat.muted});
}

QCoro::Task<> SyncService::onPollUpdate(Json payload) {
    const auto pollId = json_read::optionalText(payload, "pollId");
    if (!pollId) co_return;
    // The message is looked up by the poll's id alone, so the event need not name a chat or seq.
    const std::optional<Message> m = co_await m_store.findByPollId(*pollId);
    if (!m || !m->poll || m_disposed) co_return;
    QHash<QString, qint64> counts;
    if (const Json* options = json_read::find(payload, "options")) {
        if (!options->is_array()) throw JsonReadError("poll_update: options is not a list");
        for (const Json& entry : *options) {
            if (!entry.is_object()) continue;
            counts.insert(json_read::text(entry, "id"),
                          json_read::lenientNumber(entry, "count").value_or(0));
        }
    }
    PollData::Changes changes;
    for (const PollOption& option : m->poll->options) {
        // An option the event leaves out keeps its count: with a at 3 and b at 5 stored, an event
        // with only a at 4 gives 4 and 5. An id the poll does not have is ignored, and an entry
        // without a readable count is taken as 0.
        changes.options.append(counts.contains(option.id) ? option.copyWith(counts.value(option.id))
                                                          : option);
    }
    changes.totalVoters =
        json_read::lenientNumber(payload, "totalVoters").value_or(m->poll->totalVoters);
    if (const auto closed = eventTime(payload, "closedAt")) changes.closedAt = *closed;
    {
        const auto updated = m->copyWith({.poll = m->poll->copyWith(changes)});
        co_await m_store.upsertMessage(updated);
    }
}

QCoro::Task<> SyncService::onReactionUpdate(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const std::optional<Message> m = co_await m_store.findBySeq(*chatId, *seq);
    if (!m || m_disposed) co_return;
    // Only emoji and count are read from the event, so which reaction is the user's own comes from
    // the stored message and is carried over to the new list.
    const std::optional<QString> mine = m->myReaction();
    QList<MessageReaction> list;
    if (const Json* reactions = json_read::find(payload, "reactions")) {
        if (!reactions->is_array()) throw JsonReadError("reaction_update: reactions is not a list");
        for (const Json& entry : *reactions) {
            if (!entry.is_object()) continue;
            const QString emoji = json_read::text(entry, "emoji");
            const qint64 count = json_read::lenientNumber(entry, "count").value_or(0);
            // The list is built anew and replaces the stored one. If the event has one emoji with
            // count 3 and another with count 0, only the first is kept; without a reactions entry
            // the list ends up empty.
            if (emoji.isEmpty() || count <= 0) continue;
            list.append(MessageReaction{emoji, count, mine && *mine == emoji});
        }
    }
    {
        const auto updated = m->copyWith({.reactions = list});
        co_await m_store.upsertMessage(updated);
    }
}

QCoro::Task<> SyncService::onPinUpdate(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    if (!chatId) co_return;
    if (m_disposed) co_return;
    const auto pinned = json_read::lenientNumber(payload, "pinnedSeq");
    const ChatChange pin = [pinned](const Chat&) {
        // No pinnedSeq in the event means nothing is pinned any more. Clear empties the field,
        // whereas a change left unset would keep the old pin.
        return std::optional<Chat::Changes>(
            {.pinnedSeq = pinned ? Change<qint64>(*pinned) : Change<qint64>(Clear{})});
    };
    co_await m_store.updateChat(*chatId, pin);
}

QCoro::Task<> SyncService::onMessageEdited(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const std::optional<Message> m = co_await m_store.findBySeq(*chatId, *seq);
    // Changes apply only to a stored copy; an edit for an unknown seq is dropped.
    if (!m || m_disposed) co_return;
    const Json* content = json_read::find(payload, "content");
    QString text;
    // The new text is the "text" member of an object, or the text form of any other value. Without
    // content the text becomes empty.
    if (content && content->is_object()) {
        text = json_read::text(*content, "text");
    } else if (content) {
        text = json_read::textForm(*content);
    }
    const DateTime editedAt = eventTime(payload, "editedAt").value_or(DateTime::now());
    Message::Changes changes{.text = text, .editedAt = editedAt};
    // A media message shows its caption: keep it in step with the text.
    if (m->media) {
        // The change replaces the media as a whole, so it starts from a copy that keeps the other
        // fields.
        MessageMedia media = *m->media;
        media.caption = text;
        changes.media = media;
    }
    {
        const auto updated = m->copyWith(changes);
        co_await m_store.upsertMessage(updated);
    }
}

QCoro::Task<> SyncService::onMessageDeleted(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const std::optional<Message> m = co_await m_store.findBySeq(*chatId, *seq);
    if (!m || m_disposed) co_return;
    const DateTime at = eventTime(payload, "deletedAt").value_or(DateTime::now());
    {
        // The message stays in the store under its seq, emptied of text and media and marked with
        // the time of deletion, so a later lookup by seq still finds it.
        const auto updated = m->copyWith({.text = QString(), .deletedAt = at, .media = Clear{}});
        co_await m_store.upsertMessage(updated);
    }
}

QCoro::Task<> SyncService::onMessageUpdated(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const std::optional<Message> m = co_await m_store.findBySeq(*chatId, *seq);
    const Json* content = json_read::find(payload, "content");
    if (!m || !content || !content->is_object() || m_disposed) co_return;
    const Json* lat = json_read::find(*content, "lat");
    // A location update needs both a stored location message and a numeric lat. Anything else is
    // taken as an update of link preview and mentions.
    if (m->kind == MessageKind::location && lat && lat->is_number()) {
        const auto location = LocationData::fromContent(*content);
        // Coordinates that cannot be read leave the stored position as it was.
        if (!location) co_return;
        const Message moved = m->copyWith({.location = *location});
        co_await m_store.upsertMessage(moved);
        if (m_disposed) co_return;
        const ChatChange preview = [moved](const Chat& chat) {
            return std::optional<Chat::Changes>(
                {.lastSeq = std::max(chat.lastSeq, moved.seq),
                 .lastMessage = LastMessagePreview{moved.seq, moved.senderId, moved.kind,
                                                   moved.text, moved.createdAt}});
        };
        co_await m_store.updateChat(*chatId, preview);
        co_return;
    }
    Message::Changes changes{.linkPreview = LinkPreview::fromContent(*content)};
    // Mentions change only when the event carries a list: an empty list clears them, a missing one
    // leaves the stored ones alone.
    if (const Json* mentions = json_read::find(*content, "mentions");
        mentions && mentions->is_array()) {
        QList<QString> list;
        for (const Json& entry : *mentions) list.append(json_read::textForm(entry));
        changes.mentions = list;
    }
    {
        const auto updated = m->copyWith(changes);
        co_await m_store.upsertMessage(updated);
    }
}

QCoro::Task<> SyncService::onChatDeleted(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    if (!chatId) co_return;
    co_await m_store.deleteChat(*chatId);
    // Queued messages of a deleted chat can never be delivered.
    const QList<OutboxItem> items = co_await m_store.pendingOutbox();
    // The outbox holds items of other chats too, so each is compared by chat id. The loop walks
    // its own list, which the removals do not disturb, and after a dispose it removes nothing
    // more.
    for (const OutboxItem& item : items) {
        if (item.chatId == *chatId && !m_disposed) co_await m_store.removeOutbox(item.clientMsgId);
    }
}

}  // namespace veltro
