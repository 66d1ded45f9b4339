#include "features/chats/ui/list/chat_opener.h"

#include "core/responsive/responsive.h"
#include "core/router/app_router.h"

namespace veltro {

void openChat(Router& router, double windowWidth, const QString& chatId, const QString& title) {
    const QString location = QStringLiteral("/chats/") + chatId;
    if (isWideLayout(windowWidth)) {
        router.go(location);
    } else {
        router.push(location, title);
    }
}

}  // namespace veltro
