#pragma once

#include <QString>

namespace veltro {

class Router;

// How the chat list and what it finds open a chat: in the wide layout the content pane beside
// the list switches to it; in the narrow one it is pushed over the list with `title` shown until
// the chat screen has the chat.
void openChatByRule(Router& router, bool wide, const QString& chatId, const QString& title);

}  // namespace veltro
