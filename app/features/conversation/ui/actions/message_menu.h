#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// One entry of the message menu: its action (the entry's key is "menu_" + action), the label
// and the icon's name.
struct MessageMenuEntry {
    QString action;
    QString label;
    QString icon;
    friend bool operator==(const MessageMenuEntry&, const MessageMenuEntry&) = default;
};

// What the signed-in user may do with one message of a chat.
struct MessageRights {
    bool mine = false;
    bool mayReact = false;
    bool mayEdit = false;
    bool mayPinHere = false;
    bool mayDeleteForEveryone = false;
};

MessageRights messageRights(const Message& message, const std::optional<Chat>& chat,
                            const QString& me);

// The menu of one message: none for a deleted one; the reaction row on top when the user may
// react. A message the server has not confirmed yet offers only what cannot reach the server
// with its temporary seq: forwarding its content, copying, saving, and dropping it (which also
// stops its sending).
struct MessageMenu {
    bool shown = false;
    bool reactions = false;
    QList<MessageMenuEntry> entries;
};

MessageMenu messageMenu(const Message& message, const std::optional<Chat>& chat, const QString& me);

}  // namespace veltro
