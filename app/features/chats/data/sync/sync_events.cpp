/*
 * Applies socket frames to what is stored: a table filled once in the constructor picks the
 * handler by the frame's type, and a type not in it is ignored. Acks, new messages, reads and
 * presence go on to the parts given to the constructor, while the handlers for stored messages and
 * chats read the payload and then let the local store apply the change. A malformed time or list
 * throws before anything is written. SyncEventQueue runs the frames of one chat one after another,
 * so these handlers do no ordering of their own.
 */
#include "features/chats/data/sync/sync_events.h"

#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/message_update.h"
#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync/sync_incoming.h"
#include "features/chats/data/sync/sync_presence.h"
#include "features/chats/data/sync/sync_reads.h"
#include "features/chats/data/sync/sync_sender.h"

namespace veltro {

namespace {

// A time that is absent, not a string or empty counts as not given, and the caller picks a
// fallback or leaves its field alone. Text that is there but does not parse throws instead, so the
// event fails before its handler writes anything.
std::optional<DateTime> eventTime(const Json& payload, std::string_view key) {
    const Json* value = json_read::find(payload, key);
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    const auto parsed = DateTime::parseIso(text);
    if (!parsed) throw JsonReadError(std::string(key) + ": not an ISO-8601 time");
    return parsed;
}

// A handler of the decoded payload.
template <typename Part>
std::function<QCoro::Task<>(QJsonObject)> decoded(Part& part, QCoro::Task<> (Part::*handle)(Json)) {
    // The part is held by reference, so it must live as long as the table is used. The lambda is
    // no coroutine itself: it converts the payload and returns the handler's task, and the handler
    // takes its Json by value so that the data lives in its own frame across suspensions.
    return [&part, handle](QJsonObject payload) {
        return (part.*handle)(fromQJson(QJsonValue(payload)));
    };
}

}  // namespace

// onFoldersChanged is kept as a reference, not copied: the caller's function object must outlive
// this one, and a function assigned to it later is the one that runs.
SyncEvents::SyncEvents(SyncContext& context, SyncSender& sender, SyncIncoming& incoming,
                       SyncReads& reads, SyncPresence& presence,
                       const std::function<void()>& onFoldersChanged)
    : m_ctx(context), m_sender(sender), m_incoming(incoming), m_onFoldersChanged(onFoldersChanged) {
    // message_ack alone skips the decoding wrapper, because onAck needs the payload in both forms:
    // decoded for applyAck and as received for confirmByEvent.
    m_handlers = {
        {QStringLiteral("message_ack"), [this](QJsonObject p) { return onAck(std::move(p)); }},
        {QStringLiteral("message"), decoded(*this, &SyncEvents::onMessage)},
        {QStringLiteral("read"), decoded(reads, &SyncReads::onRead)},
        {QStringLiteral("presence"), decoded(presence, &SyncPresence::applyPresence)},
        {QStringLiteral("poll_update"), decoded(*this, &SyncEvents::onPollUpdate)},
        {QStringLiteral("reaction_update"), decoded(*this, &SyncEvents::onReactionUpdate)},
        {QStringLiteral("pin_update"), decoded(*this, &SyncEvents::onPinUpdate)},
        {QStringLiteral("message_edited"), decoded(*this, &SyncEvents::onMessageEdited)},
        {QStringLiteral("message_deleted"), decoded(*this, &SyncEvents::onMessageDeleted)},
        {QStringLiteral("message_updated"), decoded(*this, &SyncEvents::onMessageUpdated)},
        {QStringLiteral("chat_deleted"), decoded(*this, &SyncEvents::onChatDeleted)},
        {QStringLiteral("folders_changed"), decoded(*this, &SyncEvents::onFolders)},
    };
}

QCoro::Task<> SyncEvents::onEvent(QJsonObject frame) {
    if (m_ctx.disposed()) co_return;
    const auto found = m_handlers.constFind(frame.value(QLatin1String("type")).toString());
    if (found == m_handlers.cend()) co_return;
    // A reference into the table is enough across the co_await, since nothing changes the table
    // after the constructor. Adding entries while a handler runs could move the one in use.
    const Handler& handle = *found;
    const QJsonObject payload = frame.value(QLatin1String("payload")).toObject();
    co_await handle(payload);
}

QCoro::Task<> SyncEvents::onAck(QJsonObject payload) {
    const Json ack = fromQJson(QJsonValue(payload));
    // confirmByEvent is reached only when applyAck returns true, the same order SyncIncoming
    // follows for the server's copy of an own message.
    if (co_await m_sender.applyAck(ack)) {
        m_sender.confirmByEvent(json_read::text(ack, "clientMsgId"), payload);
    }
}

// SyncEventQueue hands message frames that hold an object straight to SyncIncoming in batches.
// Those it posts to onEvent have no such object and end here without effect.
QCoro::Task<> SyncEvents::onMessage(Json payload) {
    const Json* message = json_read::find(payload, "message");
    if (message && message->is_object()) co_await m_incoming.onIncomingMessage(*message);
}

// The payload is not read: the frame is only a signal, and with an empty callback it does nothing.
QCoro::Task<> SyncEvents::onFolders(Json) {
    if (m_onFoldersChanged) m_onFoldersChanged();
    co_return;
}

// The event names the poll, not its message, so the message is looked up by poll id first and then
// changed through its chatId and seq. A poll the store does not find is skipped.
QCoro::Task<> SyncEvents::onPollUpdate(Json payload) {
    const auto pollId = json_read::optionalText(payload, "pollId");
    if (!pollId) co_return;
    QHash<QString, qint64> counts;
    if (const Json* options = json_read::find(payload, "options")) {
        if (!options->is_array()) throw JsonReadError("poll_update: options is not a list");
        for (const Json& entry : *options) {
            if (!entry.is_object()) continue;
            // A missing count becomes 0, and an option id listed twice keeps its last count, since
            // insert replaces the earlier value.
            counts.insert(json_read::text(entry, "id"),
                          json_read::lenientNumber(entry, "count").value_or(0));
        }
    }
    const std::optional<qint64> totalVoters = json_read::lenientNumber(payload, "totalVoters");
    const std::optional<DateTime> closedAt = eventTime(payload, "closedAt");
    const std::optional<Message> found = co_await m_ctx.store.findByPollId(*pollId);
    if (!found || found->seq < 1) co_return;
    const QString id = *pollId;
    const MessageChange update = [id, counts, totalVoters,
                                  closedAt](const Message& m) -> std::optional<Message::Changes> {
        // The lookup and this change are separate steps of the store, so the message is checked
        // again here: by now it may hold no poll or another one.
        if (!m.poll || m.poll->pollId != id) return std::nullopt;
        PollData::Changes changes;
        // The stored options lead, in their stored order. With a at 3 and b at 1, a frame listing
        // only a at 4 gives a 4 and b 1; an id the poll does not have adds nothing.
        for (const PollOption& option : m.poll->options) {
            changes.options.append(
                counts.contains(option.id) ? option.copyWith(counts.value(option.id)) : option);
        }
        // A total the frame leaves out stays as stored, and closedAt is set only when the frame
        // carries one.
        changes.totalVoters = totalVoters.value_or(m.poll->totalVoters);
        if (closedAt) changes.closedAt = *closedAt;
        return Message::Changes{.poll = m.poll->copyWith(changes)};
    };
    co_await m_ctx.store.updateMessage(found->chatId, found->seq, update);
}

QCoro::Task<> SyncEvents::onReactionUpdate(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    struct Counted {
        QString emoji;
        qint64 count;
    };
    // Taken as the full list, which replaces the stored one: when reactions is absent or empty,
    // the message ends up with none.
    QList<Counted> counted;
    if (const Json* reactions = json_read::find(payload, "reactions")) {
        if (!reactions->is_array()) throw JsonReadError("reaction_update: reactions is not a list");
        for (const Json& entry : *reactions) {
            if (!entry.is_object()) continue;
            const QString emoji = json_read::text(entry, "emoji");
            const qint64 count = json_read::lenientNumber(entry, "count").value_or(0);
            // An emoji whose count fell to 0 is left out, so it disappears from the message
            // instead of staying with a zero.
            if (emoji.isEmpty() || count <= 0) continue;
            counted.append(Counted{emoji, count});
        }
    }
    // The server's counts; which one is the user's is known here only.
    const MessageChange update = [counted](const Message& m) {
        // Read from the message at the moment of the write, not before the wait. If the user
        // reacted with X and the frame has X at 2 and Y at 1, only X is marked as theirs; if X is
        // not in the frame, no entry is.
        const std::optional<QString> mine = m.myReaction();
        QList<MessageReaction> list;
        for (const Counted& c : counted) {
            list.append(MessageReaction{c.emoji, c.count, mine && *mine == c.emoji});
        }
        return std::optional<Message::Changes>({.reactions = list});
    };
    co_await m_ctx.store.updateMessage(*chatId, *seq, update);
}

QCoro::Task<> SyncEvents::onPinUpdate(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    if (!chatId) co_return;
    // A frame without a readable pinnedSeq unpins the chat: pinned is then empty and the change
    // clears the field explicitly.
    const auto pinned = json_read::lenientNumber(payload, "pinnedSeq");
    const ChatChange pin = [pinned](const Chat&) {
        return std::optional<Chat::Changes>(
            {.pinnedSeq = pinned ? Change<qint64>(*pinned) : Change<qint64>(Clear{})});
    };
    co_await m_ctx.store.updateChat(*chatId, pin);
}

QCoro::Task<> SyncEvents::onMessageEdited(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const Json* content = json_read::find(payload, "content");
    // Content is either an object with a text field or a bare value, which is taken in its text
    // form.
    QString text;
    if (content && content->is_object()) {
        text = json_read::text(*content, "text");
    } else if (content) {
        text = json_read::textForm(*content);
    }
    // Without a time from the server the local clock stands in, so the message is marked as edited
    // either way.
    const DateTime editedAt = eventTime(payload, "editedAt").value_or(DateTime::now());
    const MessageChange edit = [text, editedAt](const Message& m) {
        Message::Changes changes{.text = text, .editedAt = editedAt};
        // A media message shows its caption: keep it in step with the text.
        if (m.media) {
            MessageMedia media = *m.media;
            media.caption = text;
            changes.media = media;
        }
        return std::optional<Message::Changes>(changes);
    };
    // The edited message may be the one the chat's preview shows, so this goes through the shared
    // helper and not the store's updateMessage alone; deletion does the same.
    co_await updateMessageAndPreview(m_ctx.store, *chatId, *seq, edit);
}

QCoro::Task<> SyncEvents::onMessageDeleted(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    if (!chatId || !seq) co_return;
    const DateTime at = eventTime(payload, "deletedAt").value_or(DateTime::now());
    // A deleted message is not removed: it keeps its seq while its text is emptied, its media
    // cleared and deletedAt set.
    const MessageChange erase = [at](const Message&) {
        return std::optional<Message::Changes>(
            {.text = QString(), .deletedAt = at, .media = Clear{}});
    };
    co_await updateMessageAndPreview(m_ctx.store, *chatId, *seq, erase);
}

// Serves two sorts of content: a new position for a location message, or a link preview and
// mentions for another kind. The position is tried first, and the message the store hands back
// decides whether the handler is done or goes on.
QCoro::Task<> SyncEvents::onMessageUpdated(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    const auto seq = json_read::lenientNumber(payload, "seq");
    const Json* content = json_read::find(payload, "content");
    if (!chatId || !seq || !content || !content->is_object()) co_return;
    const Json* lat = json_read::find(*content, "lat");
    // Without a numeric lat the content is not taken for a position, and the location step is
    // skipped.
    const std::optional<LocationData> location =
        lat && lat->is_number() ? LocationData::fromContent(*content) : std::nullopt;
    if (location) {
        // A location message moved; any other message takes the rest of the content below.
        const LocationData moved = *location;
        const MessageChange move = [moved](const Message& m) -> std::optional<Message::Changes> {
            // Content with a lat may belong to another kind of message; nullopt leaves that
            // message as it is for the code further down.
            if (m.kind != MessageKind::location) return std::nullopt;
            return Message::Changes{.location = moved};
        };
        const std::optional<Message> written =
            co_await m_ctx.store.updateMessage(*chatId, *seq, move);
        if (!written) co_return;
        if (written->kind == MessageKind::location) {
            const Message shown = *written;
            const ChatChange preview = [shown](const Chat& chat) {
                return std::optional<Chat::Changes>(
                    {.lastSeq = std::max(chat.lastSeq, shown.seq),
                     .lastMessage = LastMessagePreview{shown.seq, shown.senderId, shown.kind,
                                                       shown.text, shown.createdAt}});
            };
            co_await m_ctx.store.updateChat(*chatId, preview);
            co_return;
        }
    }
    Message::Changes update{.linkPreview = LinkPreview::fromContent(*content)};
    // Mentions are replaced only when the content has a list: an empty list clears them, a missing
    // one leaves the stored mentions alone.
    if (const Json* mentions = json_read::find(*content, "mentions");
        mentions && mentions->is_array()) {
        QList<QString> list;
        for (const Json& entry : *mentions) list.append(json_read::textForm(entry));
        update.mentions = list;
    }
    const MessageChange change = [update](const Message&) {
        return std::optional<Message::Changes>(update);
    };
    co_await m_ctx.store.updateMessage(*chatId, *seq, change);
}

QCoro::Task<> SyncEvents::onChatDeleted(Json payload) {
    const auto chatId = json_read::optionalId(payload, "chatId");
    if (!chatId) co_return;
    co_await m_ctx.store.deleteChat(*chatId);
    // Queued messages of a deleted chat can never be delivered.
    const QList<OutboxItem> items = co_await m_ctx.store.pendingOutbox();
    // The pending items are not limited to this chat, so each is compared with the deleted id;
    // sends of other chats stay queued.
    for (const OutboxItem& item : items) {
        if (item.chatId == *chatId) co_await m_ctx.store.removeOutbox(item.clientMsgId);
    }
}

}  // namespace veltro
