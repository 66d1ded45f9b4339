/*
 * Converts message and chat fields into values QML can read, and picks the names of the bubble and
 * tile to draw. Optional plain fields go through orNull or timeOrNull, while nested records are
 * first turned into JSON and then into variant maps and lists by fromJson. Nothing is cached: each
 * getter converts again from the record's own message or chat whenever it is read.
 */
#include "features/chats/providers/qml_records.h"

#include "core/data/message_kind.h"

namespace veltro {

namespace {

// Recurses through objects and arrays, so nesting of any depth becomes maps and lists. JSON null
// ends at the last return as an invalid QVariant.
QVariant fromJson(const Json& value) {
    if (value.is_object()) {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it) {
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        }
        return map;
    }
    if (value.is_array()) {
        QVariantList list;
        for (const Json& item : value) list.append(fromJson(item));
        return list;
    }
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>();
    // Must come before the is_number test, which also holds for integers: 5 would otherwise reach
    // QML as a double.
    if (value.is_number_integer()) return qint64(value.get<std::int64_t>());
    if (value.is_number()) return value.get<double>();
    return {};
}

// Works for any record type that offers toContent(). An absent record gives an invalid QVariant,
// not an empty map, so the two can be told apart.
template <class Record>
QVariant contentOf(const std::optional<Record>& record) {
    return record ? fromJson(record->toContent()) : QVariant();
}

template <class T>
QVariant orNull(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Separate from orNull because a DateTime has to become local time before QML reads it.
QVariant timeOrNull(const std::optional<DateTime>& time) {
    return time ? QVariant(time->toLocal()) : QVariant();
}

}  // namespace

QString MessageRecord::kind() const {
    return message_kind::wire(m_message.kind);
}
QVariant MessageRecord::clientMsgId() const {
    return orNull(m_message.clientMsgId);
}
QVariant MessageRecord::serverId() const {
    return orNull(m_message.serverId);
}
QVariant MessageRecord::replyToSeq() const {
    return orNull(m_message.replyToSeq);
}
QVariant MessageRecord::editedAt() const {
    return timeOrNull(m_message.editedAt);
}
QVariant MessageRecord::deletedAt() const {
    return timeOrNull(m_message.deletedAt);
}
QVariant MessageRecord::media() const {
    return contentOf(m_message.media);
}
QVariant MessageRecord::poll() const {
    return contentOf(m_message.poll);
}
QVariant MessageRecord::forwardedFrom() const {
    return contentOf(m_message.forwardedFrom);
}
QVariant MessageRecord::linkPreview() const {
    return contentOf(m_message.linkPreview);
}
QVariant MessageRecord::location() const {
    return contentOf(m_message.location);
}
QVariant MessageRecord::call() const {
    return contentOf(m_message.call);
}
QVariant MessageRecord::systemEvent() const {
    return contentOf(m_message.systemEvent);
}
QVariant MessageRecord::myReaction() const {
    return orNull(m_message.myReaction());
}

// Without reactions this is an empty list, never an invalid value, so QML can iterate it
// unchecked.
QVariantList MessageRecord::reactions() const {
    QVariantList list;
    for (const MessageReaction& reaction : m_message.reactions) {
        list.append(fromJson(reaction.toJson()));
    }
    return list;
}

QVariantList ChatRecord::members() const {
    QVariantList list;
    for (const User& member : m_chat.members) list.append(fromJson(member.toJson()));
    return list;
}

QVariantMap ChatRecord::roles() const {
    QVariantMap map;
    for (auto it = m_chat.roles.cbegin(); it != m_chat.roles.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

QVariant ChatRecord::myRole() const {
    return orNull(m_chat.myRole);
}
QVariant ChatRecord::createdBy() const {
    return orNull(m_chat.createdBy);
}
QVariant ChatRecord::avatarKey() const {
    return orNull(m_chat.avatarKey);
}
QVariant ChatRecord::username() const {
    return orNull(m_chat.username);
}
QVariant ChatRecord::pinnedSeq() const {
    return orNull(m_chat.pinnedSeq);
}

// Built by hand, not through fromJson, so that createdAt arrives as a local time and kind as its
// wire name, the same forms MessageRecord uses. The keys are what QML reads, so renaming one
// breaks its readers.
QVariant ChatRecord::lastMessage() const {
    if (!m_chat.lastMessage) return {};
    const LastMessagePreview& preview = *m_chat.lastMessage;
    return QVariantMap{{QStringLiteral("seq"), preview.seq},
                       {QStringLiteral("senderId"), preview.senderId},
                       {QStringLiteral("kind"), message_kind::wire(preview.kind)},
                       {QStringLiteral("text"), preview.text},
                       {QStringLiteral("createdAt"), preview.createdAt.toLocal()}};
}

QVariant ChatRecord::lastMessageKind() const {
    return m_chat.lastMessage ? QVariant(message_kind::wire(m_chat.lastMessage->kind)) : QVariant();
}

// Deletion is tested before the kind, so a deleted photo gives "deleted" and not "media".
QString bubbleKindOf(const Message& message) {
    if (message.deletedAt) return QStringLiteral("deleted");
    switch (message.kind) {
        case MessageKind::system:
            return QStringLiteral("system");
        case MessageKind::photo:
        case MessageKind::video:
            return QStringLiteral("media");
        case MessageKind::file:
            return QStringLiteral("file");
        case MessageKind::voice:
            return QStringLiteral("voice");
        case MessageKind::videoNote:
            return QStringLiteral("videoNote");
        // A call or location message without its data falls back to the text bubble, since the
        // special bubble would have nothing to show.
        case MessageKind::call:
            return message.call ? QStringLiteral("call") : QStringLiteral("text");
        case MessageKind::location:
            return message.location ? QStringLiteral("location") : QStringLiteral("text");
        case MessageKind::poll:
            return QStringLiteral("poll");
        // The switch has no default, which lets the compiler warn when a kind is added but not
        // handled here; the return below it covers text.
        case MessageKind::text:
            break;
    }
    return QStringLiteral("text");
}

// The first match wins, so saved messages are recognised before the chat's type is looked at, and
// whatever is neither channel nor group counts as a dialog.
QString tileKindOf(const Chat& chat, const QString& currentUserId) {
    if (chat.isSavedMessages(currentUserId)) return QStringLiteral("saved");
    if (chat.isChannel()) return QStringLiteral("channel");
    if (chat.isGroup()) return QStringLiteral("group");
    return QStringLiteral("dialog");
}

}  // namespace veltro
