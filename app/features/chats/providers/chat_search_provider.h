#pragma once

#include "features/chats/data/chat.h"

#include <QList>
#include <QString>

namespace veltro {

// The chats whose display name for `currentUserId` contains the query, trimmed, in any letter
// case; the order is kept. A blank query keeps every chat.
QList<Chat> filterChatsByName(const QList<Chat>& chats, const QString& query,
                              const QString& currentUserId);

}  // namespace veltro
