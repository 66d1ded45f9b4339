#pragma once

#include <QString>

#include <optional>

namespace veltro {

// What a message holds. Declared in this order; the wire names are the stored and sent forms.
enum class MessageKind { text, photo, video, file, voice, videoNote, location, call, poll, system };

namespace message_kind {
// The wire name: the value's own name, except "video_note" for `videoNote`.
QString wire(MessageKind kind);
// The kind of a wire name, compared exactly; unknown names and none give `text`.
MessageKind parse(const std::optional<QString>& name);
// Photo, video, file, voice and round video messages carry a `MessageMedia`.
bool isMedia(MessageKind kind);
}  // namespace message_kind

// Delivery state of the current user's own sending.
enum class MessageStatus { pending, sent, failed };

}  // namespace veltro
