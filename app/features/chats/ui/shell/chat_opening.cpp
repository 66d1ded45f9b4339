#include "features/chats/ui/shell/chat_opening.h"

#include "core/router/app_router.h"

namespace veltro {

namespace {
QString chatLocation(const QString& chatId) {
    return QStringLiteral("/chats/") + chatId;
}

}  // namespace

// The title goes with the location in both layouts, so the chat screen has a name to show
// before it has read the chat.
void openChat(Router& router, bool wide, const QString& chatId, const QString& title) {
    if (wide) {
        router.go(chatLocation(chatId), title);
    } else {
        pushChat(router, chatId, title);
    }
}

void pushChat(Router& router, const QString& chatId, const QString& title) {
    router.push(chatLocation(chatId), title);
}

}  // namespace veltro
