#pragma once

#include <QString>

namespace veltro {

// The notice that a message from someone else arrived (never made for system messages).
struct NewForeignMessage {
    QString chatId{};
    QString title{};  // the chat's display name for the current user
    QString kind{};   // message_kind::noticeWord: "text", "media" (photo or video), "voice", ...
    QString text{};
    bool muted = false;
};

}  // namespace veltro
