import QtQuick
import Veltro.Core

// Reports a user, a message or a chat to the moderators. Give the target, then open().
// Stand-in: the sheet arrives with the moderation screens.
Item {
    id: sheet
    property string targetType: "user"  // "user", "message" or "chat"
    property string targetUserId
    property string targetChatId
    property string targetMessageId
    // Emitted once the sheet is closed and its request, if any, has ended.
    signal finished()

    function open() { sheet.finished() }
}
