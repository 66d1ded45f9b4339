/*
 * Derives the header's subtitle, title target and menu from one snapshot of the chat and keeps
 * nothing between calls. The subtitle and the title target are chains of conditions in which the
 * first match wins, so the order of the branches is their precedence. The title target has to be
 * known before the menu is built, because it decides the menu's first entry.
 */
#include "features/conversation/ui/header/chat_header_values.h"

#include "features/chats/format/chat_format.h"

namespace veltro {

namespace {

void describeSubtitle(const ChatHeaderInputs& in, const QDateTime& now, ChatHeaderValues& out) {
    const Chat* chat = in.chat;
    // Typing outranks every other subtitle, even while the chat is not loaded. The name only
    // switches the text on and is not shown.
    if (!in.typing.isEmpty()) {
        out.subtitleKind = QStringLiteral("typing");
        out.subtitle = QStringLiteral("печатает…");
    } else if (chat && chat->isChannel()) {
        out.subtitleKind = QStringLiteral("subscribers");
        // The three words are the Russian forms for 1, 2 and 5: 1 подписчик, 2 подписчика, 5
        // подписчиков.
        out.subtitle = plural(chat->subscriberCount, QStringLiteral("подписчик"),
                              QStringLiteral("подписчика"), QStringLiteral("подписчиков"));
    } else if (chat && chat->isGroup()) {
        out.subtitleKind = QStringLiteral("members");
        out.subtitle = plural(chat->members.size(), QStringLiteral("участник"),
                              QStringLiteral("участника"), QStringLiteral("участников"));
    } else if (in.peer && in.presence) {
        out.subtitleKind = QStringLiteral("presence");
        const std::optional<QDateTime> lastSeen =
            in.presence->lastSeenAt ? std::optional(in.presence->lastSeenAt->toLocal())
                                    : std::nullopt;
        out.subtitle = formatPresenceSubtitle(in.presence->online, lastSeen, now);
    }
    // Set outside the chain, so the peer still counts as online while the subtitle says that
    // someone is typing.
    out.online = in.peer && in.presence && in.presence->online;
}

QString titleTargetOf(const ChatHeaderInputs& in) {
    if (in.chat && in.chat->isGroup()) return QStringLiteral("group");
    if (in.chat && in.chat->isChannel()) return QStringLiteral("channel");
    // Needs no loaded chat: a known peer is enough to open the profile.
    if (in.peer) return QStringLiteral("dialog");
    return {};
}

QList<ChatHeaderMenuEntry> menuOf(const ChatHeaderInputs& in, const QString& titleTarget) {
    QList<ChatHeaderMenuEntry> menu;
    if (titleTarget == QLatin1String("group")) {
        menu.append({"profile", "menu_profile", "info", QStringLiteral("Инфо о группе")});
    } else if (titleTarget == QLatin1String("channel")) {
        menu.append({"profile", "menu_profile", "info", QStringLiteral("Инфо о канале")});
    } else if (titleTarget == QLatin1String("dialog")) {
        menu.append({"profile", "menu_profile", "person_outline", QStringLiteral("Профиль")});
    }
    menu.append({"search", "menu_search", "search", QStringLiteral("Поиск")});
    // Stricter than the "dialog" target, since the chat must be loaded and must not be the saved
    // one. With a peer but no chat yet, the menu holds just the profile and the search.
    const bool withPeer = in.chat && !in.chat->isGroup() && !in.chat->isChannel() && !in.isSaved &&
                          in.peer.has_value();
    if (withPeer) {
        menu.append({"call_audio", "menu_call_audio", "call", QStringLiteral("Позвонить")});
        menu.append({"call_video", "menu_call_video", "videocam", QStringLiteral("Видеозвонок")});
        menu.append({"report", "peer_report", "outlined_flag", QStringLiteral("Пожаловаться")});
        menu.append({"block", "peer_block", "block", QStringLiteral("Заблокировать")});
    }
    return menu;
}

}  // namespace

ChatHeaderValues chatHeaderValues(const ChatHeaderInputs& inputs, const QDateTime& now) {
    ChatHeaderValues values;
    describeSubtitle(inputs, now, values);
    values.titleTarget = titleTargetOf(inputs);
    values.menu = menuOf(inputs, values.titleTarget);
    return values;
}

}  // namespace veltro
