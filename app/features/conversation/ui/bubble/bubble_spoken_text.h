#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"
#include "features/conversation/ui/bubble/bubble_values.h"

#include <QString>

namespace veltro {

// What a screen reader says for a bubble, comma-separated: the sender ("Вы" for the user's own
// messages, the channel's title in a channel), the text or the word the chat list shows for its
// kind (a caption after it), the edited mark, the time and the delivery or reach mark. `chat`
// may be null while it loads.
QString bubbleSpokenText(const Message& message, const BubbleValues& values, const Chat* chat,
                         const QString& me);

}  // namespace veltro
