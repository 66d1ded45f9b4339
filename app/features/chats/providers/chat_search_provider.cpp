#include "features/chats/providers/chat_search_provider.h"

namespace veltro {

namespace {
QString folded(const QString& query) {
    return query.trimmed().toLower();
}
}  // namespace

bool chatNameMatches(const Chat& chat, const QString& query, const QString& currentUserId) {
    const QString q = folded(query);
    return q.isEmpty() || chat.displayName(currentUserId).toLower().contains(q);
}

QList<Chat> filterChatsByName(const QList<Chat>& chats, const QString& query,
                              const QString& currentUserId) {
    const QString q = folded(query);
    if (q.isEmpty()) return chats;
    QList<Chat> matching;
    for (const Chat& chat : chats) {
        if (chat.displayName(currentUserId).toLower().contains(q)) matching << chat;
    }
    return matching;
}

}  // namespace veltro
