// The origin a forwarded message shows: checked against the message it names, so that nobody can
// put words into another user's mouth.
#pragma once

#include <QJsonObject>

#include <optional>

namespace veltro::server {

struct ServerContext;

// The origin to store for a forward whose sender claims `claimed` ({"chatId", "origSeq", ...}):
// the named message's chat, seq and real sender when the sender can read that message, or the
// origin an earlier, already checked forward of it carries in a chat the sender can read (a
// forward of a forward names the first message). None otherwise.
std::optional<QJsonObject> checkedForwardOrigin(ServerContext& ctx, qint64 senderId,
                                                const QJsonObject& claimed);

}  // namespace veltro::server
