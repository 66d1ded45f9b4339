#include "features/conversation/ui/forward/forward_targets.h"

namespace veltro {

bool canForwardTo(const Chat& chat) { return !chat.isChannel() || chat.amChannelAdmin(); }

QList<Chat> forwardTargets(const QList<Chat>& chats, const QString& me, const QString& query) {
    const QString wanted = query.trimmed().toLower();
    QList<Chat> targets;
    for (const Chat& chat : chats) {
        if (!canForwardTo(chat)) continue;
        if (!wanted.isEmpty() && !chat.displayName(me).toLower().contains(wanted)) continue;
        targets.append(chat);
    }
    return targets;
}

ForwardAvatar forwardAvatarOf(const Chat& chat, const QString& me) {
    if (chat.isSavedMessages(me)) return {chat.id, {}, true};
    // A channel's members are its readers: none of them stands for the channel.
    if (chat.isGroup() || chat.isChannel()) return {chat.id, {}};
    if (const std::optional<User> peer = chat.peer(me)) {
        return {peer->id, peer->avatarKey.value_or(QString())};
    }
    return {chat.id, {}};
}

}  // namespace veltro
