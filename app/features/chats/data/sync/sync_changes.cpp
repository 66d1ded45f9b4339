/*
 * Turns each user action on a chat or message into a store write and a server request. Most
 * actions fill an OptimisticChange with a `change` and an `undo`, add a request closure and hand
 * them to changeOptimistically, which writes, sends, and writes the undo when the request fails.
 * `undo` has to name the same fields as `change`, since a field left out would keep its refused
 * value. The answer is dropped here, so a refused request ends the task normally. Subscribing,
 * unsubscribing and deleting a channel go the other way round: the server is asked first, and a
 * failure there reaches the caller with the store untouched.
 */
#include "features/chats/data/sync/sync_changes.h"

#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/sync/optimistic_change.h"
#include "features/chats/data/sync/sync_delta.h"

#include <algorithm>

namespace veltro {

namespace {

// The reactions after the user's toggle of `emoji`: the user's current reaction loses one (and
// goes at 0), and unless it was `emoji`, `emoji` gains one as the user's. Sorted by count, then
// by emoji (UTF-16 code units).
QList<MessageReaction> toggled(QList<MessageReaction> list, const std::optional<QString>& mine,
                               const QString& emoji) {
    // Searches anew on each call, because the erase below invalidates earlier iterators. The
    // non-const begin() also detaches `list` from the stored record's data, so the record kept for
    // the undo stays as it was.
    auto find = [&](const QString& e) {
        return std::find_if(list.begin(), list.end(),
                            [&](const MessageReaction& r) { return r.emoji == e; });
    };
    if (mine) {
        auto it = find(*mine);
        if (it != list.end()) {
            if (it->count >= 2) {
                *it = it->copyWith(it->count - 1, false);
            } else {
                list.erase(it);
            }
        }
    }
    // With A at 2 (the user's) and B at 1, toggling B gives B 2 (the user's) and A 1. Toggling A
    // instead skips this branch and gives A 1 and B 1, none the user's, a tie ordered by emoji.
    if (!mine || *mine != emoji) {
        auto it = find(emoji);
        if (it != list.end()) {
            *it = it->copyWith(it->count + 1, true);
        } else {
            list.append(MessageReaction{emoji, 1, true});
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const MessageReaction& a, const MessageReaction& b) {
                         if (a.count != b.count) return a.count > b.count;
                         return a.emoji < b.emoji;
                     });
    return list;
}

// The poll after the user's choice became `chosen`.
PollData voted(const PollData& poll, const QStringList& chosen) {
    PollData::Changes changes;
    for (const PollOption& option : poll.options) {
        const bool was = poll.myOptionIds.contains(option.id);
        const bool is = chosen.contains(option.id);
        // With A at 3 (the user's) and B at 1, choosing B gives A 2 and B 2. An option chosen both
        // before and after keeps its count, so sending the same choice twice counts once.
        const qint64 count = option.count + (is && !was ? 1 : 0) - (was && !is ? 1 : 0);
        // The floor keeps a stored count of 0 from going negative when the user leaves that
        // option.
        changes.options.append(option.copyWith(std::max<qint64>(0, count)));
    }
    const bool hadVoted = !poll.myOptionIds.isEmpty();
    const bool votesNow = !chosen.isEmpty();
    // Counts people, not votes: it moves when the user goes from no option to some, or back to
    // none. Going from one option to two leaves it alone.
    qint64 voters = poll.totalVoters;
    if (!hadVoted && votesNow) ++voters;
    if (hadVoted && !votesNow) voters = std::max<qint64>(0, voters - 1);
    changes.totalVoters = voters;
    changes.myOptionIds = QList<QString>(chosen.begin(), chosen.end());
    return poll.copyWith(changes);
}

// The stored value of a flag that is given, to take it back; none for a flag not given.
std::optional<bool> priorFlag(std::optional<bool> given, bool stored) {
    return given ? std::optional<bool>(stored) : std::nullopt;
}

}  // namespace

SyncChanges::SyncChanges(SyncContext& context, SyncDelta& delta) : m_ctx(context), m_delta(delta) {}

// Pins the message at `seq`, or unpins when there is none. The chat holds a single pinned seq, so
// a new pin replaces the former one and the undo brings that one back.
QCoro::Task<> SyncChanges::setPinnedSeq(QString chatId, std::optional<qint64> seq) {
    OptimisticChange<Chat> op = chatChange(m_ctx.store, chatId);
    op.change = [seq](const Chat&) {
        return std::optional<Chat::Changes>(
            {.pinnedSeq = seq ? Change<qint64>(*seq) : Change<qint64>(Clear{})});
    };
    op.undo = [](const Chat& before) { return Chat::Changes{.pinnedSeq = before.pinnedSeq}; };
    WsClient& ws = m_ctx.ws;
    const auto request = [&ws, chatId, seq] {
        return seq ? ws.pin(chatId, *seq) : ws.unpin(chatId);
    };
    co_await changeOptimistically(m_ctx, op, request);
}

QCoro::Task<> SyncChanges::pinMessage(QString chatId, qint64 seq) {
    co_await setPinnedSeq(chatId, seq);
}

QCoro::Task<> SyncChanges::unpinMessage(QString chatId) {
    co_await setPinnedSeq(chatId, std::nullopt);
}

QCoro::Task<> SyncChanges::setChatState(QString chatId, std::optional<bool> pinned,
                                        std::optional<bool> muted, std::optional<bool> archived) {
    // Only the given flags are written, and taken back.
    OptimisticChange<Chat> op = chatChange(m_ctx.store, chatId);
    op.change = [pinned, muted, archived](const Chat&) {
        return std::optional<Chat::Changes>(
            {.pinned = pinned, .muted = muted, .archived = archived});
    };
    // With only `pinned` given as true on a chat stored as not pinned, the undo holds pinned =
    // false and no value for the other two, so a mute that arrives by event meanwhile survives the
    // rollback.
    op.undo = [pinned, muted, archived](const Chat& before) {
        return Chat::Changes{.pinned = priorFlag(pinned, before.pinned),
                             .muted = priorFlag(muted, before.muted),
                             .archived = priorFlag(archived, before.archived)};
    };
    ChatsApi& api = m_ctx.api;
    const auto request = [&api, chatId, pinned, muted, archived] {
        return api.setChatState(chatId, pinned, muted, archived);
    };
    co_await changeOptimistically(m_ctx, op, request);
}

QCoro::Task<> SyncChanges::editMessage(QString chatId, qint64 seq, QString text) {
    OptimisticChange<Message> op = messageChange(m_ctx.store, chatId, seq);
    // Taken once, outside the closure, so the stamp is the moment of the user's action and not the
    // moment the store gets to the write.
    const DateTime now = DateTime::now();
    op.change = [text, now](const Message&) {
        return std::optional<Message::Changes>({.text = text, .editedAt = now});
    };
    // The edit time goes back with the text; otherwise a refused edit would still show the message
    // as edited.
    op.undo = [](const Message& before) {
        return Message::Changes{.text = before.text, .editedAt = before.editedAt};
    };
    WsClient& ws = m_ctx.ws;
    const auto request = [&ws, chatId, seq, text] { return ws.editMessage(chatId, seq, text); };
    co_await changeOptimistically(m_ctx, op, request);
}

QCoro::Task<> SyncChanges::deleteMessage(QString chatId, qint64 seq) {
    OptimisticChange<Message> op = messageChange(m_ctx.store, chatId, seq);
    const DateTime now = DateTime::now();
    // The record stays in the store, emptied of text and media and stamped as deleted, which is
    // what lets the undo restore it in place.
    op.change = [now](const Message&) {
        return std::optional<Message::Changes>(
            {.text = QString(), .deletedAt = now, .media = Clear{}});
    };
    op.undo = [](const Message& before) {
        return Message::Changes{
            .text = before.text, .deletedAt = before.deletedAt, .media = before.media};
    };
    WsClient& ws = m_ctx.ws;
    const auto request = [&ws, chatId, seq] { return ws.deleteMessage(chatId, seq); };
    co_await changeOptimistically(m_ctx, op, request);
}

// Purely local: no request is sent and there is no undo, so a failure of the store goes straight
// to the caller.
QCoro::Task<> SyncChanges::hideMessageForMe(QString chatId, qint64 seq) {
    co_await m_ctx.store.hideMessageLocally(chatId, seq);
}

QCoro::Task<> SyncChanges::toggleReaction(QString chatId, qint64 seq, QString emoji) {
    OptimisticChange<Message> op = messageChange(m_ctx.store, chatId, seq);
    // Whether the toggle removes the user's reaction is decided by the stored message, inside
    // the step that writes it.
    const auto removing = std::make_shared<bool>(false);
    // changeOptimistically awaits the write before it calls `request`, so the flag is set by the
    // time `request` reads it. It is shared because the two closures run at different times, this
    // one inside the store's step.
    op.change = [emoji, removing](const Message& stored) {
        const std::optional<QString> mine = stored.myReaction();
        *removing = mine && *mine == emoji;
        return std::optional<Message::Changes>(
            {.reactions = toggled(stored.reactions, mine, emoji)});
    };
    op.undo = [](const Message& before) { return Message::Changes{.reactions = before.reactions}; };
    WsClient& ws = m_ctx.ws;
    const auto request = [&ws, chatId, seq, emoji, removing] {
        return *removing ? ws.removeReaction(chatId, seq, emoji)
                         : ws.setReaction(chatId, seq, emoji);
    };
    co_await changeOptimistically(m_ctx, op, request);
}

QCoro::Task<> SyncChanges::vote(QString pollId, QStringList optionIds) {
    // The poll's message is found by its poll id; the vote itself is counted from the poll as
    // stored when it is written.
    const std::optional<Message> found = co_await m_ctx.store.findByPollId(pollId);
    // Pending messages carry negative seqs; only a message with a seq of 1 or more can be voted
    // on.
    if (!found || found->seq < 1) co_return;
    OptimisticChange<Message> op = messageChange(m_ctx.store, found->chatId, found->seq);
    op.change = [pollId, optionIds](const Message& stored) -> std::optional<Message::Changes> {
        // Checked again inside the writing step, as the poll may have closed or the message
        // changed since the lookup. Answering none also keeps the request from being sent.
        if (!stored.poll || stored.poll->pollId != pollId || stored.poll->closedAt) {
            return std::nullopt;
        }
        return Message::Changes{.poll = voted(*stored.poll, optionIds)};
    };
    op.undo = [](const Message& before) { return Message::Changes{.poll = before.poll}; };
    WsClient& ws = m_ctx.ws;
    const auto request = [&ws, pollId, optionIds] { return ws.vote(pollId, optionIds); };
    co_await changeOptimistically(m_ctx, op, request);
}

QCoro::Task<Chat> SyncChanges::subscribeChannel(QString chatId) {
    const Chat chat = co_await m_ctx.api.subscribeChannel(chatId);
    co_await m_ctx.store.upsertChat(chat);
    // Given no position, syncChat reads the stored one itself. If it throws, the caller gets the
    // error although the subscription is already stored.
    co_await m_delta.syncChat(chat);
    co_return chat;
}

QCoro::Task<> SyncChanges::unsubscribeChannel(QString chatId) {
    co_await m_ctx.api.unsubscribeChannel(chatId);
    // Only the user's role is cleared; the chat and its messages are not removed here, unlike in
    // deleteChannel.
    const ChatChange leave = [](const Chat&) {
        return std::optional<Chat::Changes>({.myRole = Clear{}});
    };
    co_await m_ctx.store.updateChat(chatId, leave);
}

QCoro::Task<> SyncChanges::deleteChannel(QString chatId) {
    // The order matters: a refusal throws here, before the local copy is dropped, so no undo is
    // needed.
    co_await m_ctx.api.deleteChannel(chatId);
    co_await m_ctx.store.deleteChat(chatId);
}

}  // namespace veltro
