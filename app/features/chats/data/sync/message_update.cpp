/*
 * Applies a change to one stored message, then brings the chat's last-message preview into line
 * with it. The message is awaited first because the preview takes its text from the written
 * result.
 */
#include "features/chats/data/sync/message_update.h"

namespace veltro {

QCoro::Task<std::optional<Message>> updateMessageAndPreview(LocalStore& store, QString chatId,
                                                            qint64 seq, MessageChange change) {
    const std::optional<Message> written =
        co_await store.updateMessage(chatId, seq, std::move(change));
    if (!written) co_return written;
    const Message shown = *written;  // copied: the change may run on the store's worker
    const ChatChange follow = [shown](const Chat& chat) -> std::optional<Chat::Changes> {
        const std::optional<LastMessagePreview>& last = chat.lastMessage;
        // Without a preview, or when it shows another seq, the chat needs no change.
        if (!last || last->seq != shown.seq) return std::nullopt;
        if (last->text == shown.text) return std::nullopt;
        LastMessagePreview now = *last;
        now.text = shown.text;
        return Chat::Changes{.lastMessage = now};
    };
    co_await store.updateChat(chatId, follow);
    co_return written;
}

}  // namespace veltro
