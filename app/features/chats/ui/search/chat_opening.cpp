#include "features/chats/ui/search/chat_opening.h"

#include "core/router/app_router.h"

namespace veltro {

void openChatByRule(Router& router, bool wide, const QString& chatId, const QString& title) {
    const QString location = QStringLiteral("/chats/") + chatId;
    if (wide) {
        router.go(location);
    } else {
        router.push(location, title);
    }
}

}  // namespace veltro
