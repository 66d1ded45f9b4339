#include "features/chats/providers/unread_providers.h"

namespace veltro {

qint64 unreadShownOf(const Chat& chat) {
    return chat.archived ? 0 : chat.unreadCount;
}

int totalUnreadOf(const QList<Chat>& chats) {
    qint64 total = 0;
    for (const Chat& chat : chats) total += unreadShownOf(chat);
    return int(total);
}

}  // namespace veltro
