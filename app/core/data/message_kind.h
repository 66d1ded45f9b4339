#pragma once

#include <QString>

#include <optional>

namespace veltro {

// What a message holds. Every text form of a kind is written once, in the table of
// message_kind.cpp; code compares kinds, never their texts.
enum class MessageKind { text, photo, video, file, voice, videoNote, location, call, poll, system };

namespace message_kind {

// The "kind" field of the server's messages and chat previews, of sent messages and uploads, and
// of stored messages and outbox items: the value's own name, except "video_note" for
// `videoNote`.
QString wire(MessageKind kind);
// The kind of a wire name, compared exactly; none for a name no kind has ("avatar", unknown).
std::optional<MessageKind> fromWire(const QString& name);
// As `fromWire`, but unknown names and none give `text`: how the readers take a server's kind.
MessageKind parse(const std::optional<QString>& name);

// The kind word of a new-message notice (`NewForeignMessage::kind`): photo and video are both
// "media"; a system message has none ("").
QString noticeWord(MessageKind kind);
// The kind of a notice's kind word ("media" gives photo); none for "" and unknown words.
std::optional<MessageKind> fromNoticeWord(const QString& word);

// What a message of the kind shows in place of its content, in notifications and bubble
// placeholders: "Фото", "Голосовое сообщение", ...; "" for text and system messages.
QString word(MessageKind kind);
// The chat list's word for a last message of the kind: as `word`, but "Голосовое" and
// "Видео-сообщение".
QString listWord(MessageKind kind);

// Photo, video, file, voice and round video messages carry a `MessageMedia`.
bool isMedia(MessageKind kind);

}  // namespace message_kind

}  // namespace veltro
