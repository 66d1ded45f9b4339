#pragma once

#include "features/chats/data/chat.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// The read state of the user's own last message in a dialog.
enum class OwnTick { none, sent, read };

// What a chat tile shows that follows from the chat record alone, computed once per record.
struct ChatTileValues {
    QString displayName;
    bool saved = false;
    bool channel = false;
    bool group = false;
    bool hasPreview = false;
    QString senderPrefix;  // "Вы: ", "<name>: " or ""
    QString previewWord;   // the text, or the word for the kind
    OwnTick tick = OwnTick::none;
    QString avatarSeed;
    QString avatarKey;              // "" without a picture
    std::optional<QString> peerId;  // only for dialogs that can show the peer online
};

ChatTileValues chatTileValues(const Chat& chat, const QString& me);

// The word the last line shows for a preview: its text, or the name of its kind.
QString previewWordOf(const LastMessagePreview& preview);

// The typing line: "<name> печатает…" in groups, "печатает…" elsewhere.
QString typingLineOf(const Chat& chat, const QString& typingName);

// One action of a chat's context menu and action sheet.
struct ChatAction {
    QString id;    // "mark_read", "pin", "mute", "archive"
    QString icon;  // icon font name
    QString label;
    friend bool operator==(const ChatAction&, const ChatAction&) = default;
};

// The four actions in their menu order, labelled for the chat's current flags.
QList<ChatAction> chatActionsOf(const Chat& chat);

}  // namespace veltro
