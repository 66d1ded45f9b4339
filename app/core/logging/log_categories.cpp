#include "core/logging/log_categories.h"

namespace veltro {

// Debug lines are for whoever looks into the program (QT_LOGGING_RULES="veltro.*.debug=true"):
// a normal start writes none of them to the terminal, only warnings of what went wrong.

Q_LOGGING_CATEGORY(lcApi, "veltro.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConfig, "veltro.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesktop, "veltro.desktop", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRouter, "veltro.router", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScreens, "veltro.screens", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSecurity, "veltro.security", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTheme, "veltro.theme", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUncaught, "veltro.uncaught", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWs, "veltro.ws", QtInfoMsg)

Q_LOGGING_CATEGORY(lcAuth, "veltro.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcChatList, "veltro.chatlist", QtInfoMsg)
Q_LOGGING_CATEGORY(lcChatsApi, "veltro.chats.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEmoji, "veltro.emoji", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "veltro.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProfile, "veltro.settings.profile", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "veltro.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "veltro.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "veltro.sync", QtInfoMsg)

Q_LOGGING_CATEGORY(lcRoot, "veltro.root", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStartup, "veltro.startup", QtInfoMsg)

}  // namespace veltro
