#include "core/router/routes.h"

#include <array>

namespace veltro {

namespace {
QUrl screen(const char* path) { return QUrl(QStringLiteral("qrc:/Veltro/") + QString::fromLatin1(path)); }

struct TopLevelRoute {
    const char* path;
    const char* file;
};

// In matching order. "/chats/new" comes before the shell so that it never opens a chat "new".
constexpr std::array<TopLevelRoute, 14> kTopLevel{{
    {"/splash", "features/auth/ui/SplashScreen.qml"},
    {"/welcome", "features/auth/ui/WelcomeScreen.qml"},
    {"/lock", "features/auth/ui/LockScreen.qml"},
    {"/login", "features/auth/ui/LoginScreen.qml"},
    {"/register/email", "features/auth/ui/RegisterEmailScreen.qml"},
    {"/register/code", "features/auth/ui/RegisterCodeScreen.qml"},
    {"/register/profile", "features/auth/ui/RegisterProfileScreen.qml"},
    {"/chats/new", "features/chats/ui/NewChatScreen.qml"},
    {"/contacts", "features/contacts/ui/ContactsScreen.qml"},
    {"/settings", "features/settings/ui/SettingsScreen.qml"},
    {"/settings/profile", "features/settings/ui/ProfileEditScreen.qml"},
    {"/settings/phone", "features/settings/ui/PhoneVerifyScreen.qml"},
    {"/settings/blocked", "features/moderation/ui/BlockedUsersScreen.qml"},
    {"/admin", "features/admin/ui/AdminShell.qml"},
}};
}  // namespace

QUrl shellScreen() { return screen("features/chats/ui/AdaptiveChatShell.qml"); }
QUrl missingRouteScreen() { return screen("core/router/MissingRouteScreen.qml"); }

std::optional<RouteMatch> matchRoute(const QString& path, const QVariant& extra) {
    for (const auto& route : kTopLevel) {
        if (path == QLatin1String(route.path)) {
            return RouteMatch{QString::fromLatin1(route.path), screen(route.file), {}, false, QString::fromLatin1(route.path)};
        }
    }
    if (path == QLatin1String("/chats")) {
        return RouteMatch{QStringLiteral("/chats"), screen("features/chats/ui/EmptyRightPanel.qml"), {}, true,
                          QStringLiteral("/chats")};
    }
    const QString prefix = QStringLiteral("/chats/");
    if (path.startsWith(prefix)) {
        const QString id = path.mid(prefix.size());
        if (id.isEmpty() || id.contains(QLatin1Char('/'))) return std::nullopt;
        QVariantMap arguments{{QStringLiteral("chatId"), id}};
        arguments.insert(QStringLiteral("title"),
                         extra.typeId() == QMetaType::QString ? extra : QVariant::fromValue(nullptr));
        return RouteMatch{QStringLiteral("/chats/:id"), screen("features/chats/ui/ChatScreen.qml"),
                          arguments, true, QStringLiteral("chat-") + id};
    }
    return std::nullopt;
}

}  // namespace veltro
