/*
 * Decides what a user may do with a message and builds its menu from that. messageRights derives
 * the rights from the message, the chat and the user's id; messageMenu then picks one of three
 * sets of entries, for a failed, an unconfirmed or a confirmed message. Both work from their
 * arguments alone, so calling them again with a newer chat gives the current answer. The action
 * strings are what a caller compares a choice with, so they must match on both sides.
 */
#include "features/conversation/ui/actions/message_menu.h"

#include "features/conversation/ui/screen/chat_screen_state.h"

namespace veltro {

namespace {

MessageMenuEntry entry(const char* action) {
    struct Row {
        const char* action;
        const char* label;
        const char* icon;
    };
    static const Row rows[] = {
        {"retry", "Повторить отправку", "refresh"},
        {"reply", "Ответить", "reply"},
        {"forward", "Переслать", "forward"},
        {"select", "Выбрать", "check_circle_outline"},
        {"pin", "Закрепить", "push_pin"},
        {"unpin", "Открепить", "push_pin_outline"},
        {"copy", "Копировать", "content_copy"},
        {"save", "Сохранить", "download"},
        {"edit", "Редактировать", "edit"},
        {"delete", "Удалить", "delete_outline"},
        {"delete_local", "Удалить", "delete_outline"},
        {"report", "Пожаловаться", "outlined_flag"},
    };
    for (const Row& row : rows) {
        if (qstrcmp(row.action, action) == 0)
            return {QString::fromUtf8(row.action), QString::fromUtf8(row.label),
                    QString::fromUtf8(row.icon)};
    }
    // Reaching this is undefined behaviour, so an action needs its row in the table before
    // messageMenu may use it.
    Q_UNREACHABLE();
}

// The kind decides first: a message of another kind is not savable even if it carries media.
bool savable(const Message& message) {
    switch (message.kind) {
        case MessageKind::photo:
        case MessageKind::video:
        case MessageKind::file:
        case MessageKind::voice:
            return message.media && message.media->attachmentId &&
                   !message.media->attachmentId->isEmpty();
        default:
            return false;
    }
}

}  // namespace

MessageRights messageRights(const Message& message, const std::optional<Chat>& chat,
                            const QString& me) {
    const bool deleted = message.deletedAt.has_value();
    const bool confirmed = message.seq > 0;
    // While the chat is not loaded nobody counts as an admin, and only the user's own messages can
    // be deleted for everyone.
    const bool groupAdmin = chat && chat->isGroup() && chat->isAdmin(me);
    MessageRights rights;
    rights.mine = message.senderId == me;
    rights.mayReact = !deleted && confirmed;
    rights.mayEdit = rights.mine && message.kind == MessageKind::text && !deleted && confirmed;
    // This right and the next do not look at deletedAt; messageMenu returns early for a deleted
    // message, so a new caller has to test that itself.
    rights.mayPinHere = ChatScreenState::canPinIn(chat, me) && confirmed;
    rights.mayDeleteForEveryone = (rights.mine || groupAdmin) && confirmed;
    return rights;
}

MessageMenu messageMenu(const Message& message, const std::optional<Chat>& chat,
                        const QString& me) {
    MessageMenu menu;
    if (message.deletedAt) return menu;
    menu.shown = true;
    const MessageRights rights = messageRights(message, chat, me);
    menu.reactions = rights.mayReact;
    QList<MessageMenuEntry>& entries = menu.entries;
    const bool text = message.kind == MessageKind::text;
    // Tested before the seq, so a failed message gets this short set whatever its seq is.
    if (message.status == MessageStatus::failed) {
        entries << entry("retry");
        if (text) entries << entry("copy");
        entries << entry("delete_local");
        return menu;
    }
    const bool confirmed = message.seq > 0;
    // Reply, select and pin are missing here because the message has no positive seq yet to refer
    // to it by.
    if (!confirmed) {
        entries << entry("forward");
        if (text) entries << entry("copy");
        if (savable(message)) entries << entry("save");
        entries << entry("delete_local");
        return menu;
    }
    entries << entry("reply") << entry("forward") << entry("select");
    if (rights.mayPinHere) {
        // With pinnedSeq 40, message 40 gets "unpin" and message 41 gets "pin", so the two never
        // appear together.
        const bool pinnedHere = chat && chat->pinnedSeq == message.seq;
        entries << entry(pinnedHere ? "unpin" : "pin");
    }
    if (text) entries << entry("copy");
    if (savable(message)) entries << entry("save");
    if (rights.mayEdit) entries << entry("edit");
    entries << entry("delete");
    const bool hasServerId = message.serverId && !message.serverId->isEmpty();
    // A report names messages by server id, so one without it, like the user's own, gets no such
    // entry.
    if (!rights.mine && hasServerId) entries << entry("report");
    return menu;
}

}  // namespace veltro
