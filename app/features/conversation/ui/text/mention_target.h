#pragma once

#include "features/chats/data/chat.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace veltro {

class ChatsApi;

// No chat answers to the mentioned name.
struct NoMentionTarget : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The chat an @-mention leads to: the public channel of that username, else the dialog with the
// user of that username (letter case ignored), else none: it throws `NoMentionTarget`. A failed
// channel look-up, whatever its reason, falls through to the users; a failed user search or
// dialog creation gives none. `name` is without the "@".
QCoro::Task<Chat> findMentionTarget(ChatsApi& api, QString name);

}  // namespace veltro
