#pragma once

#include "features/chats/data/chat.h"

#include <QList>
#include <QString>

namespace veltro {

// Whether the user may write into the chat: every dialog and group, a channel only for its
// administrators.
bool canForwardTo(const Chat& chat);

// The chats a forward may go to, in the given order, narrowed to those whose display name for
// `me` contains `query` (trimmed, case ignored); a blank query keeps them all.
QList<Chat> forwardTargets(const QList<Chat>& chats, const QString& me, const QString& query);

// A row's avatar: a group's colour follows the chat and it shows no picture; a channel's colour
// follows the chat and it shows the channel's picture; a dialog follows its peer (the peer's id
// and picture), or the chat when it has none. The saved-messages chat shows the saved-messages
// mark, as the chat list does.
struct ForwardAvatar {
    QString seed;
    QString pictureKey;
    bool saved = false;
    friend bool operator==(const ForwardAvatar&, const ForwardAvatar&) = default;
};
ForwardAvatar forwardAvatarOf(const Chat& chat, const QString& me);

}  // namespace veltro
