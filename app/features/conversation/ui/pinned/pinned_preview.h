#pragma once

#include "features/chats/data/message.h"

#include <QString>

namespace veltro {

// The second line of the pinned banner: the pinned message's preview, or a neutral text when
// the message is not in the loaded window, deleted, or has nothing to show.
QString pinnedPreview(const Message* pinned);

}  // namespace veltro
