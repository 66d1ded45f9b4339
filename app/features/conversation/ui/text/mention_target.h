#pragma once

#include "features/chats/data/chat.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace veltro {

class ChatsApi;

// The chat an @-mention leads to: the public channel of that username, else the dialog with the
// user of that username (letter case ignored), else none. A failed channel look-up, whatever its
// reason, falls through to the users; a failed user search or dialog creation gives none.
// `name` is without the "@".
QCoro::Task<std::optional<Chat>> findMentionTarget(ChatsApi& api, QString name);

}  // namespace veltro
