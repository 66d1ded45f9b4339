/*
 * Translates message kinds to and from their wire names by searching one table, so both directions
 * use the same spelling.
 */
#include "features/chats/data/message_kind.h"

#include <array>
#include <utility>

namespace veltro::message_kind {

namespace {
// The size is written out, so a new kind needs both a row and a higher count. Without a row,
// wire() turns it into "text" and the kind is lost when the name is read back.
constexpr std::array<std::pair<MessageKind, const char*>, 10> wireNames{{
    {MessageKind::text, "text"},
    {MessageKind::photo, "photo"},
    {MessageKind::video, "video"},
    {MessageKind::file, "file"},
    {MessageKind::voice, "voice"},
    {MessageKind::videoNote, "video_note"},
    {MessageKind::location, "location"},
    {MessageKind::call, "call"},
    {MessageKind::poll, "poll"},
    {MessageKind::system, "system"},
}};
}  // namespace

QString wire(MessageKind kind) {
    for (const auto& [value, name] : wireNames) {
        if (value == kind) return QString::fromLatin1(name);
    }
    return QStringLiteral("text");
}

MessageKind parse(const std::optional<QString>& name) {
    // No name is an accepted input, not an error.
    if (!name) return MessageKind::text;
    for (const auto& [value, wireName] : wireNames) {
        if (*name == QLatin1String(wireName)) return value;
    }
    return MessageKind::text;
}

bool isMedia(MessageKind kind) {
    switch (kind) {
        case MessageKind::photo:
        case MessageKind::video:
        case MessageKind::file:
        case MessageKind::voice:
        case MessageKind::videoNote:
            return true;
        default:
            return false;
    }
}

}  // namespace veltro::message_kind
