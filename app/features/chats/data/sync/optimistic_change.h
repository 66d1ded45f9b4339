#pragma once

#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/message_update.h"
#include "features/chats/data/sync/sync_context.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace veltro {

// A stored record (a chat or a message) as one optimistic change sees it.
template <typename Record>
struct OptimisticChange {
    using Changes = typename Record::Changes;
    // Writes `change` to the stored record in one step of the store; answers the record
    // afterwards, none when it is not stored.
    std::function<QCoro::Task<std::optional<Record>>(
        std::function<std::optional<Changes>(const Record&)> change)>
        write;
    // What the user changes, given the record as stored; none changes nothing (and nothing is
    // requested).
    std::function<std::optional<Changes>(const Record& stored)> change;
    // What puts back the fields the change owns, given the record as it was before it.
    std::function<Changes(const Record& before)> undo;
};

// The change targets of the store, each written in one step no other write can come between.
inline OptimisticChange<Chat> chatChange(LocalStore& store, QString chatId) {
    OptimisticChange<Chat> target;
    target.write = [&store, chatId](ChatChange change) {
        return store.updateChat(chatId, std::move(change));
    };
    return target;
}
inline OptimisticChange<Message> messageChange(LocalStore& store, QString chatId, qint64 seq) {
    OptimisticChange<Message> target;
    target.write = [&store, chatId, seq](MessageChange change) {
        return updateMessageAndPreview(store, chatId, seq, std::move(change));
    };
    return target;
}

// The one way of a change the user makes before the server agrees: the change is written at
// once, then `request` goes to the server; when that fails in any way, the fields the change
// owns are put back as they were, each time in one step of the store, so that whatever an event
// wrote meanwhile into the record's other fields stays. Nothing is requested when the record is
// not stored or the change changes nothing; nothing is taken back after dispose. Answers whether
// the change stands.
template <typename Record, typename Request>
QCoro::Task<bool> changeOptimistically(const SyncContext& context, OptimisticChange<Record> op,
                                       Request request) {
    using Changes = typename Record::Changes;
    // Filled inside the store's step (perhaps on its worker thread), read once it completed.
    struct Seen {
        std::optional<Record> before;
        bool changed = false;
    };
    const auto seen = std::make_shared<Seen>();
    const std::function<std::optional<Changes>(const Record&)> recorded =
        [seen, change = op.change](const Record& stored) {
            seen->before = stored;
            std::optional<Changes> changes = change(stored);
            seen->changed = changes.has_value();
            return changes;
        };
    const std::optional<Record> written = co_await op.write(recorded);
    if (!written || !seen->before || !seen->changed) co_return false;
    bool failed = false;
    try {
        co_await request();
    } catch (...) {
        failed = true;
    }
    if (!failed) co_return true;
    if (context.disposed()) co_return false;
    const Changes restored = op.undo(*seen->before);
    const std::function<std::optional<Changes>(const Record&)> putBack = [restored](const Record&) {
        return std::optional<Changes>(restored);
    };
    co_await op.write(putBack);
    co_return false;
}

}  // namespace veltro
