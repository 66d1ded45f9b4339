#pragma once

#include <QLoggingCategory>

// Every logging category of `app`, in one list: a new category is added here, and a debug line
// names the category of its layer or feature. The texts of the lines stay where they are
// written.
namespace veltro {

// core/
Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
Q_DECLARE_LOGGING_CATEGORY(lcRouter)
Q_DECLARE_LOGGING_CATEGORY(lcScreens)
Q_DECLARE_LOGGING_CATEGORY(lcSecurity)
Q_DECLARE_LOGGING_CATEGORY(lcTheme)
Q_DECLARE_LOGGING_CATEGORY(lcUncaught)
Q_DECLARE_LOGGING_CATEGORY(lcWs)

// features/
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcChatList)
Q_DECLARE_LOGGING_CATEGORY(lcChatsApi)
Q_DECLARE_LOGGING_CATEGORY(lcEmoji)
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcProfile)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcSync)

// main/
Q_DECLARE_LOGGING_CATEGORY(lcRoot)
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

}  // namespace veltro
