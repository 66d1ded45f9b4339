#pragma once

#include <QString>

namespace veltro {

class Router;

// Opens a chat from the chat list, its search results or the channel card. A wide window
// switches its content pane to the chat (the list marks it selected); a narrow one pushes the
// chat over the list with `title`, which the chat screen shows until it has the chat.
void openChat(Router& router, double windowWidth, const QString& chatId, const QString& title);

}  // namespace veltro
