#pragma once

#include "features/chats/data/chat.h"

#include <QList>
#include <QString>

namespace veltro {

// Whether the chat's display name for `currentUserId` contains the query, trimmed, in any
// letter case; a blank query matches every chat.
bool chatNameMatches(const Chat& chat, const QString& query, const QString& currentUserId);

// The chats whose display name for `currentUserId` contains the query, trimmed, in any letter
// case; the order is kept. A blank query keeps every chat.
QList<Chat> filterChatsByName(const QList<Chat>& chats, const QString& query,
                              const QString& currentUserId);

}  // namespace veltro
