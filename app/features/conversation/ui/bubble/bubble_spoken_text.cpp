/*
 * Turns a message and its worked-out values into one spoken line by collecting the sender, the
 * body, the edited mark, the time and the status in that order. Each helper returns an empty
 * string when it has nothing to say, and bubbleSpokenText drops those before joining, so no stray
 * commas are read.
 */
#include "features/conversation/ui/bubble/bubble_spoken_text.h"

#include "features/chats/ui/list/chat_tile_values.h"

#include <QStringList>

namespace veltro {

namespace {

QString senderOf(const Message& message, const Chat* chat, const QString& me) {
    if (!chat) return {};
    // Tested before the sender, so the user's own channel posts are also spoken under the
    // channel's title.
    if (chat->isChannel()) return chat->displayName(me);
    if (message.senderId == me) return QStringLiteral("Вы");
    // memberName falls back to the id for someone the chat does not list.
    const QString name = chat->memberName(message.senderId);
    return name == message.senderId ? QString() : name;
}

QString bodyOf(const Message& message, const BubbleValues& values) {
    if (values.deleted || message.kind == MessageKind::text) return values.bodyText;
    const QString word =
        previewWordOf(LastMessagePreview{.kind = message.kind, .text = message.text});
    if (values.bodyText.isEmpty()) return word;
    return word + QStringLiteral(", ") + values.bodyText;
}

QString statusOf(const BubbleValues& values) {
    switch (values.status) {
        case BubbleStatus::failed:
            return QStringLiteral("не отправлено");
        case BubbleStatus::pending:
            return QStringLiteral("отправляется");
        case BubbleStatus::sent:
            return QStringLiteral("отправлено");
        case BubbleStatus::read:
            // Groups fill the count with their readers and dialogs leave it empty, so only a
            // group's read mark speaks a number.
            return values.count.isEmpty() ? QStringLiteral("прочитано")
                                          : QStringLiteral("прочитано: ") + values.count;
        case BubbleStatus::views:
            return QStringLiteral("просмотры: ") + values.count;
        case BubbleStatus::none:
            break;
    }
    return {};
}

}  // namespace

QString bubbleSpokenText(const Message& message, const BubbleValues& values, const Chat* chat,
                         const QString& me) {
    QStringList parts{senderOf(message, chat, me), bodyOf(message, values),
                      values.edited ? QStringLiteral("изменено") : QString(), values.time,
                      statusOf(values)};
    // An empty QString equals a null one, so this removes both.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

}  // namespace veltro
