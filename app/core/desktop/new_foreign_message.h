#pragma once

#include <QString>

namespace veltro {

// The notice that a message from someone else arrived (never made for system messages).
struct NewForeignMessage {
    QString chatId{};
    QString title{};  // the chat's display name for the current user
    QString kind{};   // "text", "media", "file", "voice", "video_note", "location", "call", "poll"
    QString text{};
    bool muted = false;
};

}  // namespace veltro
