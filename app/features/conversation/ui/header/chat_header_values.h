#pragma once

#include "core/data/user.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/presence.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// What the chat header shows for one state of its chat.
struct ChatHeaderInputs {
    const Chat* chat = nullptr;  // null while the chat is not loaded
    bool isSaved = false;
    std::optional<User> peer{};
    std::optional<Presence> presence{};
    QString typing{};  // the name of someone typing, empty when nobody is
};

// One entry of the header's menu.
struct ChatHeaderMenuEntry {
    QString value;  // what choosing it does: "profile", "search", "call_audio", ...
    QString key;
    QString icon;
    QString text;
    friend bool operator==(const ChatHeaderMenuEntry&, const ChatHeaderMenuEntry&) = default;
};

struct ChatHeaderValues {
    QString subtitle{};
    // "typing", "subscribers", "members", "presence" or "" (no subtitle).
    QString subtitleKind{};
    bool online = false;  // the peer is online (the subtitle's colour and the avatar's dot)
    // What a tap on the title opens: "group", "channel", "dialog" (the peer's profile) or "".
    QString titleTarget{};
    QList<ChatHeaderMenuEntry> menu{};
};

ChatHeaderValues chatHeaderValues(const ChatHeaderInputs& inputs, const QDateTime& now);

}  // namespace veltro
