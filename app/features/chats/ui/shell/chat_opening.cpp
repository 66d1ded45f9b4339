#include "features/chats/ui/shell/chat_opening.h"

#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"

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

ChatOpening::ChatOpening(Router* router, QObject* parent) : QObject(parent), m_router(router) {}

ChatOpening* ChatOpening::create(QQmlEngine* engine, QJSEngine*) {
    return new ChatOpening(ScreenServices::of(engine).router());
}

void ChatOpening::open(double windowWidth, const QString& chatId, const QString& title) const {
    if (m_router && !chatId.isEmpty())
        openChat(*m_router, isWideLayout(windowWidth), chatId, title);
}

}  // namespace veltro
