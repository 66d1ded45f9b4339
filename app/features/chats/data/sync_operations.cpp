// Changes of existing messages and chats: written locally at once, taken back when refused.
#include "features/chats/data/sync_service.h"

#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"

#include <algorithm>

namespace veltro {

namespace {

// Sets only the chat's pinned message, in one step of the store, so that a count or preview an
// event wrote meanwhile stays. Answers whether the chat is stored.
QCoro::Task<bool> writePinnedSeq(LocalStore& store, QString chatId, std::optional<qint64> seq) {
    // An empty seq has to become Clear: a field merely left out of the changes means "keep the
    // pin", not "remove it".
    const ChatChange pin = [seq](const Chat&) {
        return std::optional<Chat::Changes>(
            {.pinnedSeq = seq ? Change<qint64>(*seq) : Change<qint64>(Clear{})});
    };
    co_return (co_await store.updateChat(chatId, pin)).has_value();
}

// Writes only the given flags.
ChatChange chatFlags(std::optional<bool> pinned, std::optional<bool> muted,
                     std::optional<bool> archived) {
    // Captured by value, because the returned function is called after the parameters of this one
    // are gone.
    return [pinned, muted, archived](const Chat&) {
        return std::optional<Chat::Changes>({.pinned = pinned, .muted = muted, .archived = archived});
    };
}

// The stored value of a flag that is given, to take it back; none for a flag not given.
std::optional<bool> priorFlag(std::optional<bool> given, bool stored) {
    // If muted is given as true while the chat has false stored, the answer is false, the value to
    // go back to. The stored value of a flag not given is ignored, so taking back leaves that flag
    // alone as well.
    return given ? std::optional<bool>(stored) : std::nullopt;
}

// Writes only what a deletion changes of a message.
MessageChange deletionFields(QString text, std::optional<DateTime> deletedAt,
                             std::optional<MessageMedia> media) {
    // Serves both directions: deleteMessage passes an empty text and the current time to erase,
    // and the values it read beforehand to restore.
    return [text, deletedAt, media](const Message&) {
        return std::optional<Message::Changes>(
            {.text = text, .deletedAt = deletedAt, .media = media});
    };
}

}  // namespace

QCoro::Task<> SyncService::pinMessage(QString chatId, qint64 seq) {
    const std::optional<Chat> chat = co_await m_store.getChat(chatId);
    if (!chat) co_return;
    // Must be read before the write below, which replaces it; it is the value to go back to if the
    // server refuses.
    const std::optional<qint64> before = chat->pinnedSeq;
    // False means the chat vanished from the store since it was read. The server is then not asked
    // either.
    if (!co_await writePinnedSeq(m_store, chatId, seq)) co_return;
    bool failed = false;
    try {
        co_await m_ws.pin(chatId, seq);
    } catch (...) {
        // A catch block cannot co_await, so the failure is noted here and undone after the block.
        // The other methods with a failed flag do the same.
        failed = true;
    }
    // An empty before clears the pin again, so a chat that had none ends without one.
    if (failed && !m_disposed) co_await writePinnedSeq(m_store, chatId, before);
}

QCoro::Task<> SyncService::unpinMessage(QString chatId) {
    const std::optional<Chat> chat = co_await m_store.getChat(chatId);
    if (!chat) co_return;
    const std::optional<qint64> before = chat->pinnedSeq;
    // The pin disappears at once; before still holds it in case the request fails.
    if (!co_await writePinnedSeq(m_store, chatId, std::nullopt)) co_return;
    bool failed = false;
    try {
        co_await m_ws.unpin(chatId);
    } catch (...) {
        failed = true;
    }
    if (failed && !m_disposed) co_await writePinnedSeq(m_store, chatId, before);
}

QCoro::Task<> SyncService::editMessage(QString chatId, qint64 seq, QString text) {
    const std::optional<Message> m = co_await m_store.findBySeq(chatId, seq);
    if (!m) co_return;
    {
        // The edit time comes from the local clock, so the message shows as edited before the
        // server has answered.
        const auto updated = m->copyWith({.text = text, .editedAt = DateTime::now()});
        co_await m_store.upsertMessage(updated);
    }
    bool failed = false;
    try {
        co_await m_ws.editMessage(chatId, seq, text);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // Read again because the message may have changed while the request ran: the old text goes
        // onto the current copy, and the other fields keep their newer values. If the message is
        // gone, nothing is written back.
        const std::optional<Message> again = co_await m_store.findBySeq(chatId, seq);
        if (again && !m_disposed) {
            {
                const auto updated = again->copyWith({.text = m->text, .editedAt = m->editedAt});
                co_await m_store.upsertMessage(updated);
            }
        }
    }
}

QCoro::Task<> SyncService::deleteMessage(QString chatId, qint64 seq) {
    // This copy is kept until the end, since the old text, deletion time and media exist nowhere
    // else once the erase is written.
    const std::optional<Message> m = co_await m_store.findBySeq(chatId, seq);
    if (!m) co_return;
    // Written and taken back in one step of the store each, only the fields the deletion owns:
    // reactions, read counts and the like that events wrote meanwhile stay.
    const MessageChange erase = deletionFields(QString(), DateTime::now(), std::nullopt);
    // Nothing was changed when the message is no longer stored, so the server is not asked.
    if (!co_await m_store.updateMessage(chatId, seq, erase)) co_return;
    bool failed = false;
    try {
        co_await m_ws.deleteMessage(chatId, seq);
    } catch (...) {
        failed = true;
    }
    if (failed && !m_disposed) {
        co_await m_store.updateMessage(chatId, seq, deletionFields(m->text, m->deletedAt, m->media));
    }
}

QCoro::Task<> SyncService::hideMessageForMe(QString chatId, qint64 seq) {
    // Purely local: no request goes out, so there is no failure to take back.
    co_await m_store.hideMessageLocally(chatId, seq);
}

QCoro::Task<> SyncService::toggleReaction(QString chatId, qint64 seq, QString emoji) {
    const std::optional<Message> m = co_await m_store.findBySeq(chatId, seq);
    if (!m) co_return;
    const QList<MessageReaction> before = m->reactions;
    const std::optional<QString> mine = m->myReaction();
    // A user holds at most one reaction per message. Choosing the same emoji again removes it,
    // choosing another replaces it. With A at 2 (mine) and B at 3, choosing B gives B 4 (mine) and
    // A 1.
    const bool removing = mine && *mine == emoji;
    QList<MessageReaction> list = before;
    // Looks the entry up anew on each call, because erasing from or appending to the list
    // invalidates earlier iterators.
    auto find = [&](const QString& e) {
        return std::find_if(list.begin(), list.end(),
                            [&](const MessageReaction& r) { return r.emoji == e; });
    };
    if (mine) {
        auto it = find(*mine);
        if (it != list.end()) {
            // From 2 upwards others still hold this reaction, so it stays without the user's mark.
            // At 1 the user was the last, and the entry goes instead of showing a zero.
            if (it->count >= 2) {
                *it = it->copyWith(it->count - 1, false);
            } else {
                list.erase(it);
            }
        }
    }
    if (!removing) {
        auto it = find(emoji);
        if (it != list.end()) {
            *it = it->copyWith(it->count + 1, true);
        } else {
            list.append(MessageReaction{emoji, 1, true});
        }
    }
    // Highest count first, then by emoji, so that equal counts have a fixed order that does not
    // depend on which reaction was appended last.
    std::stable_sort(list.begin(), list.end(),
                     [](const MessageReaction& a, const MessageReaction& b) {
                         if (a.count != b.count) return a.count > b.count;
                         return a.emoji < b.emoji;  // UTF-16 code units
                     });
    {
        const auto updated = m->copyWith({.reactions = list});
        co_await m_store.upsertMessage(updated);
    }
    bool failed = false;
    try {
        // When one emoji replaces another, just the new one is sent; there is no separate removal
        // request for the old one.
        if (removing) {
            co_await m_ws.removeReaction(chatId, seq, emoji);
        } else {
            co_await m_ws.setReaction(chatId, seq, emoji);
        }
    } catch (...) {
        failed = true;
    }
    if (failed) {
        const std::optional<Message> again = co_await m_store.findBySeq(chatId, seq);
        if (again && !m_disposed) {
            const auto updated = again->copyWith({.reactions = before});
            co_await m_store.upsertMessage(updated);
        }
    }
}

QCoro::Task<> SyncService::vote(QString pollId, QStringList optionIds) {
    const std::optional<Message> m = co_await m_store.findByPollId(pollId);
    // A closed poll takes no more votes, and an unknown one has nothing to change; both end here
    // without a request.
    if (!m || !m->poll || m->poll->closedAt) co_return;
    const PollData before = *m->poll;
    // optionIds is the complete new choice, not an addition to the old one; an empty list
    // withdraws the vote.
    const bool hadVoted = !before.myOptionIds.isEmpty();
    const bool votesNow = !optionIds.isEmpty();
    PollData::Changes changes;
    for (const PollOption& option : before.options) {
        const bool was = before.myOptionIds.contains(option.id);
        const bool is = optionIds.contains(option.id);
        // An option changes by one only if its own tick changes. With A 3 (mine) and B 1, moving
        // the vote to B gives A 2 and B 2; an option ticked before and after keeps its count.
        qint64 count = option.count + (is && !was ? 1 : 0) - (was && !is ? 1 : 0);
        // Kept at zero or above, in case the stored count did not yet include the user's own vote.
        changes.options.append(option.copyWith(std::max<qint64>(0, count)));
    }
    // Counts people, not ticks. It moves just when the user goes from no vote to some or back:
    // with 4 voters, switching options leaves 4 and withdrawing gives 3.
    qint64 voters = before.totalVoters;
    if (!hadVoted && votesNow) ++voters;
    if (hadVoted && !votesNow) voters = std::max<qint64>(0, voters - 1);
    changes.totalVoters = voters;
    changes.myOptionIds = QList<QString>(optionIds.begin(), optionIds.end());
    {
        const auto updated = m->copyWith({.poll = before.copyWith(changes)});
        co_await m_store.upsertMessage(updated);
    }
    bool failed = false;
    try {
        co_await m_ws.vote(pollId, optionIds);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // The poll may have been removed or the message changed during the request, so the old
        // poll data is put onto a fresh copy.
        const std::optional<Message> again = co_await m_store.findByPollId(pollId);
        if (again && !m_disposed) {
            const auto updated = again->copyWith({.poll = before});
            co_await m_store.upsertMessage(updated);
        }
    }
}

QCoro::Task<> SyncService::setChatState(QString chatId, std::optional<bool> pinned,
                                        std::optional<bool> muted, std::optional<bool> archived) {
    // Holds the flags as they were before the write, for taking them back below.
    const std::optional<Chat> chat = co_await m_store.getChat(chatId);
    if (!chat) co_return;
    // Only the given flags are written, and taken back, each time in one step of the store: a
    // count or preview an event wrote meanwhile stays.
    if (!co_await m_store.updateChat(chatId, chatFlags(pinned, muted, archived))) co_return;
    bool failed = false;
    try {
        co_await m_api.setChatState(chatId, pinned, muted, archived);
    } catch (...) {
        failed = true;
    }
    if (failed && !m_disposed) {
        // If just muted was given, pinned and archived are empty here too, so a change made to
        // them during the request survives the undo.
        co_await m_store.updateChat(chatId, chatFlags(priorFlag(pinned, chat->pinned),
                                                      priorFlag(muted, chat->muted),
                                                      priorFlag(archived, chat->archived)));
    }
}

QCoro::Task<Chat> SyncService::subscribeChannel(QString chatId) {
    // The server goes first here, because the chat record itself comes from its answer. A failure
    // reaches the caller before anything was stored.
    const Chat chat = co_await m_api.subscribeChannel(chatId);
    // Stored before syncChat starts, so the chat exists locally by the time its sync runs.
    co_await m_store.upsertChat(chat);
    co_await syncChat(chat);
    co_return chat;
}

QCoro::Task<> SyncService::unsubscribeChannel(QString chatId) {
    co_await m_api.unsubscribeChannel(chatId);
    // The chat stays in the store after leaving; clearing the role is the one thing that changes.
    const ChatChange leave = [](const Chat&) {
        return std::optional<Chat::Changes>({.myRole = Clear{}});
    };
    co_await m_store.updateChat(chatId, leave);
}

QCoro::Task<> SyncService::deleteChannel(QString chatId) {
    // Removed locally only after the server has agreed, since a deleted chat could not be restored
    // from here. A refusal throws and leaves the local chat in place.
    co_await m_api.deleteChannel(chatId);
    co_await m_store.deleteChat(chatId);
}

}  // namespace veltro
