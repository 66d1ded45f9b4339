#pragma once

#include "core/data/user.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"
#include "features/chats/data/presence.h"

namespace veltro {

// Whether two records say the same thing. The records themselves have no equality (every rebuilt
// record is a new value); the list models use these to tell views only of rows that differ.
bool sameUser(const User& a, const User& b);
bool sameChat(const Chat& a, const Chat& b);
bool sameMessage(const Message& a, const Message& b);
bool samePresence(const Presence& a, const Presence& b);

}  // namespace veltro
