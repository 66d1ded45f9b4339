#pragma once

#include "features/chats/data/local/local_store.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace veltro {

// Writes `change` to a stored message, and when that message is its chat's last one, the
// chat's preview follows it (an edited or deleted last message shows as it now is in the
// list). Answers the message as written, none when it is not stored.
QCoro::Task<std::optional<Message>> updateMessageAndPreview(LocalStore& store, QString chatId,
                                                            qint64 seq, MessageChange change);

}  // namespace veltro
