/*
 * Moves a message between three forms: the server's JSON, the Message struct and the body text
 * kept in the store. fromServer fills a Message from a server object, contentForStore packs its
 * body into one string, and parseStoredContent takes that string apart again, using the kind to
 * choose how to read it. The last two must agree on keys and on how text is told from JSON, so a
 * change to one needs the matching change in the other. previewText and copyWith work on the
 * finished struct and touch no JSON.
 */
#include "features/chats/data/message.h"

namespace veltro {

using namespace json_read;

namespace {

// A missing key or a value that is not an array gives an empty list, so callers cannot tell these
// from an empty array by the result. Order and duplicates are kept.
QList<QString> mentionsOf(const Json& content) {
    QList<QString> mentions;
    if (const Json* list = find(content, "mentions"); list && list->is_array()) {
        for (const Json& element : *list) mentions.append(textForm(element));
    }
    return mentions;
}

QString fromJsonText(const Json& value) {
    return QString::fromUtf8(encodeJson(value));
}

}  // namespace

Message Message::fromServer(const Json& object) {
    Message message;
    message.chatId = json_read::id(object, "chatId");
    // The range is checked before the other fields are read: 0 and -5 throw, 1 passes, and
    // 9007199254740991 is the highest that passes.
    message.seq = requiredNumber(object, "seq");
    // 0 and below are the pending messages' own range; a server never confirms into it.
    if (message.seq < 1 || message.seq > kMaxServerSeq) {
        throw JsonReadError("seq: not a confirmed sequence number");
    }
    message.senderId = json_read::text(object, "senderId");
    message.kind = message_kind::parse(strictOptionalText(object, "kind"));
    message.createdAt = messageTime(object, "createdAt");
    message.clientMsgId = strictOptionalText(object, "clientMsgId");
    message.serverId = optionalText(object, "id");
    message.editedAt = optionalMessageTime(object, "editedAt");
    message.deletedAt = optionalMessageTime(object, "deletedAt");
    message.updatedAt = optionalMessageTime(object, "updatedAt");
    if (const Json* reactions = find(object, "reactions")) {
        message.reactions = MessageReaction::listFromJson(*reactions);
    }
    message.readCount = count(object, "readCount");
    message.status = MessageStatus::sent;
    message.hiddenLocally = false;

    // An object is read by kind, and a bare string becomes the text whatever the kind is. Missing
    // content or any other JSON type leaves the body fields empty without throwing.
    const Json* content = find(object, "content");
    if (content && content->is_object()) {
        message.replyToSeq = lenientNumber(*content, "replyToSeq");
        message.forwardedFrom = ForwardInfo::fromContent(*content);
        message.mentions = mentionsOf(*content);
        message.linkPreview = LinkPreview::fromContent(*content);
        // Each kind has its own case and there is no default, so a compiler that warns about
        // unhandled enum values points here when a kind is added. System, location and call
        // messages keep an empty text.
        switch (message.kind) {
            case MessageKind::photo:
            case MessageKind::video:
            case MessageKind::file:
            case MessageKind::voice:
            case MessageKind::videoNote:
                message.media = MessageMedia::fromContent(*content);
                // The caption is kept in text as well as being available to the media record, so
                // code that only reads text still finds it.
                message.text = json_read::text(*content, "caption", QStringLiteral(""));
                break;
            case MessageKind::poll:
                message.poll = PollData::fromContent(*content);
                message.text = message.poll ? message.poll->question : QStringLiteral("");
                break;
            case MessageKind::system:
                message.systemEvent = SystemEventData::fromContent(*content);
                break;
            case MessageKind::location:
                message.location = LocationData::fromContent(*content);
                break;
            case MessageKind::call:
                message.call = CallData::fromContent(*content);
                break;
            case MessageKind::text:
                message.text = json_read::text(*content, "text", QStringLiteral(""));
                break;
        }
    } else if (content && content->is_string()) {
        message.text = QString::fromStdString(content->get<std::string>());
    }
    return message;
}

// Goes by list order, so a second reaction marked mine is ignored; without one the result is
// nullopt.
std::optional<QString> Message::myReaction() const {
    for (const MessageReaction& reaction : reactions) {
        if (reaction.mine) return reaction.emoji;
    }
    return std::nullopt;
}

QString Message::previewText() const {
    // Deletion is tested before the kind, so a deleted photo that still has its caption shows only
    // the deletion line.
    if (deletedAt) return QStringLiteral("Сообщение удалено");
    // An empty caption counts as none, which lets the kind's label take its place. It comes from
    // the media record, not from text.
    const auto caption = [this]() -> std::optional<QString> {
        if (media && media->caption && !media->caption->isEmpty()) return media->caption;
        return std::nullopt;
    };
    switch (kind) {
        case MessageKind::text:
            return text;
        case MessageKind::photo:
            return caption().value_or(QStringLiteral("Фото"));
        case MessageKind::video:
            return caption().value_or(QStringLiteral("Видео"));
        case MessageKind::file:
            // The caption wins over the file name, and the name over the label: no caption and the
            // name "a.pdf" give "a.pdf".
            if (const auto c = caption()) return *c;
            if (media && media->name) return *media->name;
            return QStringLiteral("Файл");
        case MessageKind::voice:
            return QStringLiteral("🎤 Голосовое сообщение");
        case MessageKind::videoNote:
            return QStringLiteral("🎥 Видео-сообщение");
        case MessageKind::location:
            // The condition groups as (location && location->live), so a message without location
            // data gets the label of a fixed position. The call case below works the same way.
            return location && location->live ? QStringLiteral("📍 Трансляция геопозиции")
                                              : QStringLiteral("📍 Геопозиция");
        case MessageKind::call:
            return call && call->video ? QStringLiteral("📹 Видеозвонок")
                                       : QStringLiteral("📞 Звонок");
        case MessageKind::poll:
            return poll ? poll->question : QStringLiteral("Опрос");
        case MessageKind::system:
            return QStringLiteral("");
    }
    // Reached only if kind holds a value outside the enum.
    return text;
}

QString Message::contentForStore(const Message& message) {
    switch (message.kind) {
        case MessageKind::photo:
        case MessageKind::video:
        case MessageKind::file:
        case MessageKind::voice:
        case MessageKind::videoNote: {
            // Starts from the media's own keys, or an empty object without media, and then adds
            // the message's fields on top; a key already there would be overwritten.
            Json object = message.media ? message.media->toContent() : Json::object();
            if (message.replyToSeq) object["replyToSeq"] = *message.replyToSeq;
            if (!message.text.isEmpty()) object["text"] = message.text.toStdString();
            if (message.forwardedFrom) object["forwardedFrom"] = message.forwardedFrom->toContent();
            return fromJsonText(object);
        }
        case MessageKind::poll:
            return fromJsonText(message.poll ? message.poll->toContent() : Json::object());
        case MessageKind::system:
            return fromJsonText(message.systemEvent ? message.systemEvent->toContent()
                                                    : Json::object());
        case MessageKind::location:
            return fromJsonText(message.location ? message.location->toContent() : Json::object());
        case MessageKind::call:
            return fromJsonText(message.call ? message.call->toContent() : Json::object());
        case MessageKind::text:
            break;
    }
    // Plain means that the text alone carries the whole body, so it can be stored as it is,
    // without JSON around it.
    const bool plain = !message.forwardedFrom && message.mentions.isEmpty() && !message.linkPreview;
    // A plain text that itself begins with "{" is written in the object form, marked by an
    // empty mention list, so that reading it back can never mistake it for that form.
    if (plain && !message.text.startsWith(QLatin1Char('{'))) return message.text;
    Json object = Json::object();
    object["text"] = message.text.toStdString();
    if (message.forwardedFrom) object["forwardedFrom"] = message.forwardedFrom->toContent();
    // The text "{a}" with no extras is stored with "mentions": [], and that array tells
    // parseStoredContent to unwrap it. A forwarded "hi" without mentions gets no such key, as the
    // forward already marks the object form.
    if (!message.mentions.isEmpty() || plain) {
        Json mentions = Json::array();
        for (const QString& mention : message.mentions) mentions.push_back(mention.toStdString());
        object["mentions"] = std::move(mentions);
    }
    if (message.linkPreview) object["linkPreview"] = message.linkPreview->toContent();
    return fromJsonText(object);
}

StoredContent Message::parseStoredContent(const QString& stored, MessageKind kind) {
    if (kind == MessageKind::text) {
        StoredContent plain;
        // The unparsed string is prepared first because every failure in this branch falls back to
        // it.
        plain.text = stored;
        if (!stored.startsWith(QLatin1Char('{'))) return plain;
        const auto object = decodeJson(stored.toUtf8());
        if (!object || !object->is_object()) return plain;
        try {
            StoredContent result;
            result.forwardedFrom = ForwardInfo::fromContent(*object);
            result.mentions = mentionsOf(*object);
            result.linkPreview = LinkPreview::fromContent(*object);
            const Json* mentions = find(*object, "mentions");
            // Valid JSON alone is not enough: a stored {"a":1} has no forward, mentions array or
            // preview, so it is returned as the literal text somebody wrote.
            const bool objectForm = result.forwardedFrom || !result.mentions.isEmpty() ||
                                    result.linkPreview || (mentions && mentions->is_array());
            if (!objectForm) return plain;
            result.text = json_read::text(*object, "text", QStringLiteral(""));
            return result;
        } catch (const JsonReadError&) {
            // Drops the partly filled result, so the caller gets either the whole object form or
            // the whole raw string, never a mixture.
            return plain;
        }
    }

    // Other kinds have no raw text form, so a string that is not a JSON object gives an empty
    // result instead of showing JSON to the user.
    const auto object = decodeJson(stored.toUtf8());
    if (!object || !object->is_object()) return {};
    try {
        StoredContent result;
        switch (kind) {
            case MessageKind::photo:
            case MessageKind::video:
            case MessageKind::file:
            case MessageKind::voice:
            case MessageKind::videoNote:
                // The caption key takes precedence: "caption": "A" beside "text": "B" gives "A".
                // The text key, which contentForStore writes, serves when the caption is absent.
                result.text = !isAbsent(*object, "caption")
                                  ? json_read::text(*object, "caption")
                                  : json_read::text(*object, "text", QStringLiteral(""));
                result.media = MessageMedia::fromContent(*object);
                result.forwardedFrom = ForwardInfo::fromContent(*object);
                break;
            case MessageKind::poll:
                result.poll = PollData::fromContent(*object);
                result.text = result.poll ? result.poll->question : QStringLiteral("");
                break;
            case MessageKind::system:
                result.systemEvent = SystemEventData::fromContent(*object);
                break;
            case MessageKind::location:
                result.location = LocationData::fromContent(*object);
                break;
            case MessageKind::call:
                result.call = CallData::fromContent(*object);
                break;
            // Handled by the branch above; the case is here to keep the switch complete.
            case MessageKind::text:
                break;
        }
        return result;
    } catch (const JsonReadError&) {
        return {};
    }
}

// Begins with a full copy, so whatever Changes does not name, such as chatId, kind or clientMsgId,
// carries over unchanged.
Message Message::copyWith(const Changes& changes) const {
    Message copy = *this;
    if (changes.seq) copy.seq = *changes.seq;
    // Only this field changes. previewText takes a photo's caption from media, so a caption edit
    // has to pass media too if the preview is to follow.
    if (changes.text) copy.text = *changes.text;
    if (changes.createdAt) copy.createdAt = *changes.createdAt;
    if (changes.status) copy.status = *changes.status;
    if (changes.serverId) copy.serverId = *changes.serverId;
    // applyTo gets the current value because a Change can also clear the field. In the plain
    // optionals an empty one means keep, so poll and location can be replaced here but not
    // removed.
    copy.editedAt = changes.editedAt.applyTo(editedAt);
    copy.deletedAt = changes.deletedAt.applyTo(deletedAt);
    copy.media = changes.media.applyTo(media);
    if (changes.poll) copy.poll = *changes.poll;
    if (changes.reactions) copy.reactions = *changes.reactions;
    if (changes.mentions) copy.mentions = *changes.mentions;
    copy.linkPreview = changes.linkPreview.applyTo(linkPreview);
    if (changes.location) copy.location = *changes.location;
    if (changes.readCount) copy.readCount = *changes.readCount;
    if (changes.hiddenLocally) copy.hiddenLocally = *changes.hiddenLocally;
    return copy;
}

QString statusText(MessageStatus status) {
    switch (status) {
        case MessageStatus::pending:
            return QStringLiteral("pending");
        case MessageStatus::failed:
            return QStringLiteral("failed");
        // Leaves the switch for the final return, which also gives "sent" for a value outside the
        // enum.
        case MessageStatus::sent:
            break;
    }
    return QStringLiteral("sent");
}

}  // namespace veltro
