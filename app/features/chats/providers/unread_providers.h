#pragma once

#include "features/chats/data/chat.h"

#include <QList>

namespace veltro {

// The unread count the tray badge shows: the sum over the chats that are not archived; muted
// chats count.
int totalUnreadOf(const QList<Chat>& chats);
// What one chat adds to that sum.
qint64 unreadShownOf(const Chat& chat);

}  // namespace veltro
