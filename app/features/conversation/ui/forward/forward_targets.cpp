/*
 * Filters chats down to those a forward may go to and derives what a row's avatar shows, from the
 * arguments alone.
 */
#include "features/conversation/ui/forward/forward_targets.h"

namespace veltro {

bool canForwardTo(const Chat& chat) {
    return !chat.isChannel() || chat.amChannelAdmin();
}

QList<Chat> forwardTargets(const QList<Chat>& chats, const QString& me, const QString& query) {
    const QString wanted = query.trimmed().toLower();
    QList<Chat> targets;
    for (const Chat& chat : chats) {
        if (!canForwardTo(chat)) continue;
        // A plain substring match, not one by words: " ork " is trimmed to "ork" and finds "Work".
        if (!wanted.isEmpty() && !chat.displayName(me).toLower().contains(wanted)) continue;
        targets.append(chat);
    }
    return targets;
}

ForwardAvatar forwardAvatarOf(const Chat& chat, const QString& me) {
    // Tested first, so that this chat gets its mark whatever the tests below would say of it.
    if (chat.isSavedMessages(me)) return {chat.id, {}, true};
    if (chat.isGroup()) return {chat.id, {}};
    // A channel's members are its readers: none of them stands for the channel, its own picture
    // does.
    if (chat.isChannel()) return {chat.id, chat.avatarKey.value_or(QString())};
    if (const std::optional<User> peer = chat.peer(me)) {
        return {peer->id, peer->avatarKey.value_or(QString())};
    }
    return {chat.id, {}};
}

}  // namespace veltro
