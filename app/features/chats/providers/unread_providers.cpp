#include "features/chats/providers/unread_providers.h"

namespace veltro {

int totalUnreadOf(const QList<Chat>& chats) {
    qint64 total = 0;
    for (const Chat& chat : chats) {
        if (!chat.archived) total += chat.unreadCount;
    }
    return int(total);
}

}  // namespace veltro
