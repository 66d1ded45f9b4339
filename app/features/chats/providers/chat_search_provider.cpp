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

QList<std::shared_ptr<const Chat>> filterChatsByName(
    const QList<std::shared_ptr<const Chat>>& chats, const QString& query,
    const QString& currentUserId) {
    const QString q = folded(query);
    if (q.isEmpty()) return chats;
    QList<std::shared_ptr<const Chat>> matching;
    for (const std::shared_ptr<const Chat>& chat : chats) {
        if (chat->displayName(currentUserId).toLower().contains(q)) matching << chat;
    }
    return matching;
}

}  // namespace veltro
