#pragma once

#include <QString>

namespace veltro {

class Router;

// How the chat list, its search results and its channel card open a chat: in a wide window the
// content pane beside the list switches to it (the location is replaced, nothing is pushed); in a
// narrow one the chat is pushed over the list. The title is the page's extra value.
// `wide` is the layout of the window the chat is opened from (isWideLayout).
void openChat(Router& router, bool wide, const QString& chatId, const QString& title);

// How the new chat screen, the contact list and the profile sheet open a chat: pushed over the
// screen that opens it, whatever the width.
void pushChat(Router& router, const QString& chatId, const QString& title);

}  // namespace veltro
