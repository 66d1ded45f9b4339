#include "core/router/routes.h"

#include <array>

namespace veltro {

namespace {
// A screen's address in the resources: its module's folder (Veltro/Auth for Veltro.Auth), then its
// path under the feature's folder. The router loads screens by address and links no feature.
QUrl screen(const char* path) {
    return QUrl(QStringLiteral("qrc:/Veltro/") + QString::fromLatin1(path));
}

struct TopLevelRoute {
    const char* path;
    const char* file;
};

// In matching order. "/chats/new" comes before the shell so that it never opens a chat "new".
constexpr std::array<TopLevelRoute, 14> kTopLevel{{
    {"/splash", "Auth/ui/SplashScreen.qml"},
    {"/welcome", "Auth/ui/WelcomeScreen.qml"},
    {"/lock", "Auth/ui/LockScreen.qml"},
    {"/login", "Auth/ui/LoginScreen.qml"},
    {"/register/email", "Auth/ui/RegisterEmailScreen.qml"},
    {"/register/code", "Auth/ui/RegisterCodeScreen.qml"},
    {"/register/profile", "Auth/ui/RegisterProfileScreen.qml"},
    {"/chats/new", "People/ui/NewChatScreen.qml"},
    {"/contacts", "Contacts/ui/ContactsScreen.qml"},
    {"/settings", "Settings/ui/SettingsScreen.qml"},
    {"/settings/profile", "Settings/ui/ProfileEditScreen.qml"},
    {"/settings/phone", "Settings/ui/PhoneVerifyScreen.qml"},
    {"/settings/blocked", "Moderation/ui/BlockedUsersScreen.qml"},
    {"/admin", "Admin/ui/AdminShell.qml"},
}};
}  // namespace

QUrl shellScreen() {
    return screen("Chats/ui/AdaptiveChatShell.qml");
}
QUrl missingRouteScreen() {
    return screen("Core/router/MissingRouteScreen.qml");
}

std::optional<RouteMatch> matchRoute(const QString& path, const QVariant& extra) {
    for (const auto& route : kTopLevel) {
        if (path == QLatin1String(route.path)) {
            return RouteMatch{QString::fromLatin1(route.path),
                              screen(route.file),
                              {},
                              false,
                              QString::fromLatin1(route.path)};
        }
    }
    if (path == QLatin1String("/chats")) {
        return RouteMatch{QStringLiteral("/chats"),
                          screen("Chats/ui/EmptyRightPanel.qml"),
                          {},
                          true,
                          QStringLiteral("/chats")};
    }
    const QString prefix = QStringLiteral("/chats/");
    if (path.startsWith(prefix)) {
        const QString id = path.mid(prefix.size());
        if (id.isEmpty() || id.contains(QLatin1Char('/'))) return std::nullopt;
        QVariantMap arguments{{QStringLiteral("chatId"), id}};
        arguments.insert(QStringLiteral("title"), extra.typeId() == QMetaType::QString
                                                      ? extra
                                                      : QVariant::fromValue(nullptr));
        return RouteMatch{QStringLiteral("/chats/:id"), screen("Conversation/ui/ChatScreen.qml"),
                          arguments, true, QStringLiteral("chat-") + id};
    }
    // The information pages of a group and a channel, beside the chat list like the chat itself
    // and, pushed over the chat, shown over it.
    const struct {
        const char* prefix;
        const char* name;
        const char* file;
        const char* key;
    } infoPages[] = {
        {"/groups/", "/groups/:id", "People/ui/group/GroupInfoScreen.qml", "group-"},
        {"/channels/", "/channels/:id", "People/ui/channel/ChannelInfoScreen.qml", "channel-"},
    };
    for (const auto& page : infoPages) {
        const QString pagePrefix = QString::fromLatin1(page.prefix);
        if (!path.startsWith(pagePrefix)) continue;
        const QString id = path.mid(pagePrefix.size());
        if (id.isEmpty() || id.contains(QLatin1Char('/'))) return std::nullopt;
        return RouteMatch{QString::fromLatin1(page.name),
                          screen(page.file),
                          QVariantMap{{QStringLiteral("chatId"), id}},
                          true,
                          QString::fromLatin1(page.key) + id,
                          true};
    }
    return std::nullopt;
}

}  // namespace veltro
