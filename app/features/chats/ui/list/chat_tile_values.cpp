#include "features/chats/ui/list/chat_tile_values.h"

#include "core/data/message_kind.h"
#include "core/text/direction_controls.h"

namespace veltro {

QString previewWordOf(const LastMessagePreview& preview) {
    if (preview.kind == MessageKind::text) return preview.text;
    return message_kind::listWord(preview.kind);
}

namespace {

QString senderPrefixOf(const Chat& chat, const LastMessagePreview& preview, const QString& me,
                       bool saved) {
    if (saved) return {};
    if (preview.senderId == me) return chat.isChannel() ? QString() : QStringLiteral("Вы: ");
    if (!chat.isGroup()) return {};
    // memberName falls back to the id for a member with neither a name nor a username.
    const QString name = withoutDirectionControls(chat.memberName(preview.senderId));
    if (name.isEmpty() || name == preview.senderId) return {};
    return name + QStringLiteral(": ");
}

OwnTick tickOf(const Chat& chat, const LastMessagePreview& preview, const QString& me, bool saved) {
    if (preview.senderId != me || chat.isGroup() || chat.isChannel() || saved) {
        return OwnTick::none;
    }
    // A pending message has a negative sequence number and is never read.
    const bool read = preview.seq >= 1 && chat.peerLastReadSeq >= preview.seq;
    return read ? OwnTick::read : OwnTick::sent;
}

}  // namespace

ChatTileValues chatTileValues(const Chat& chat, const QString& me) {
    ChatTileValues values;
    values.displayName = withoutDirectionControls(chat.displayName(me));
    values.saved = chat.isSavedMessages(me);
    values.channel = chat.isChannel();
    values.group = chat.isGroup();
    const std::optional<User> peer = chat.peer(me);
    const bool dialog = !values.group && !values.channel;
    if (dialog) {
        values.avatarSeed = peer ? peer->id : chat.id;
        values.avatarKey = peer ? peer->avatarKey.value_or(QString()) : QString();
        if (peer && !values.saved) values.peerId = peer->id;
    } else {
        values.avatarSeed = chat.id;
        values.avatarKey = chat.avatarKey.value_or(QString());
    }
    if (const auto& preview = chat.lastMessage) {
        values.hasPreview = true;
        values.previewWord = previewWordOf(*preview);
        values.senderPrefix = senderPrefixOf(chat, *preview, me, values.saved);
        values.tick = tickOf(chat, *preview, me, values.saved);
    }
    return values;
}

QString typingLineOf(const Chat& chat, const QString& typingName) {
    if (chat.isGroup()) return withoutDirectionControls(typingName) + QStringLiteral(" печатает…");
    return QStringLiteral("печатает…");
}

QList<ChatAction> chatActionsOf(const Chat& chat) {
    return {
        {QStringLiteral("mark_read"), QStringLiteral("done_all"),
         QStringLiteral("Отметить прочитанным")},
        {QStringLiteral("pin"),
         chat.pinned ? QStringLiteral("push_pin") : QStringLiteral("push_pin_outline"),
         chat.pinned ? QStringLiteral("Открепить") : QStringLiteral("Закрепить")},
        {QStringLiteral("mute"),
         chat.muted ? QStringLiteral("notifications_none") : QStringLiteral("notifications_off"),
         chat.muted ? QStringLiteral("Включить звук") : QStringLiteral("Без звука")},
        {QStringLiteral("archive"),
         chat.archived ? QStringLiteral("unarchive") : QStringLiteral("archive"),
         chat.archived ? QStringLiteral("Из архива") : QStringLiteral("В архив")},
    };
}

}  // namespace veltro
