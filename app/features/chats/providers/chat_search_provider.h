#pragma once

#include "features/chats/data/chat.h"

#include <QList>
#include <QString>

#include <memory>

namespace veltro {

// Whether the chat's display name for `currentUserId` contains the query, trimmed, in any
// letter case; a blank query matches every chat.
bool chatNameMatches(const Chat& chat, const QString& query, const QString& currentUserId);

// The chats whose display name for `currentUserId` contains the query, trimmed, in any letter
// case; the order is kept and the records are shared, not copied. A blank query keeps every
// chat.
QList<std::shared_ptr<const Chat>> filterChatsByName(
    const QList<std::shared_ptr<const Chat>>& chats, const QString& query,
    const QString& currentUserId);

}  // namespace veltro
