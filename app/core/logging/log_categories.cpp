#include "core/logging/log_categories.h"

namespace veltro {

Q_LOGGING_CATEGORY(lcApi, "veltro.api")
Q_LOGGING_CATEGORY(lcConfig, "veltro.config")
Q_LOGGING_CATEGORY(lcDesktop, "veltro.desktop")
Q_LOGGING_CATEGORY(lcRouter, "veltro.router")
Q_LOGGING_CATEGORY(lcScreens, "veltro.screens")
Q_LOGGING_CATEGORY(lcSecurity, "veltro.security")
Q_LOGGING_CATEGORY(lcTheme, "veltro.theme")
Q_LOGGING_CATEGORY(lcUncaught, "veltro.uncaught")
Q_LOGGING_CATEGORY(lcWs, "veltro.ws")

Q_LOGGING_CATEGORY(lcAuth, "veltro.auth")
Q_LOGGING_CATEGORY(lcChatList, "veltro.chatlist")
Q_LOGGING_CATEGORY(lcChatsApi, "veltro.chats.api")
Q_LOGGING_CATEGORY(lcEmoji, "veltro.emoji")
Q_LOGGING_CATEGORY(lcMedia, "veltro.media")
Q_LOGGING_CATEGORY(lcProfile, "veltro.settings.profile")
Q_LOGGING_CATEGORY(lcSettings, "veltro.settings")
Q_LOGGING_CATEGORY(lcStore, "veltro.store")
Q_LOGGING_CATEGORY(lcSync, "veltro.sync")

Q_LOGGING_CATEGORY(lcRoot, "veltro.root")
Q_LOGGING_CATEGORY(lcStartup, "veltro.startup")

}  // namespace veltro
