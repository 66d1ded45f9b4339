#include "features/chats/providers/chat_search_provider.h"

namespace veltro {

QList<Chat> filterChatsByName(const QList<Chat>& chats, const QString& query,
                              const QString& currentUserId) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return chats;
    QList<Chat> matching;
    for (const Chat& chat : chats) {
        if (chat.displayName(currentUserId).toLower().contains(q)) matching << chat;
    }
    return matching;
}

}  // namespace veltro
