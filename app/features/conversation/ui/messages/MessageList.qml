import QtQuick
import Veltro.Core
import Veltro.Chats
import Veltro.Conversation

// The message area of a chat screen: the window of stored messages, newest at the bottom, with
// paging, jumps and read marking. Stand-in: a plain list of bubbles until the list arrives.
Item {
    id: area
    objectName: "message_list"

    property string chatId
    property string currentUserId
    property var chat: null             // ChatRecord, or null while not loaded
    property bool selectionMode: false
    property var selectedSeqs: []       // seqs of the selected messages
    property var blockedUserIds: []     // their messages are hidden
    property bool desktop: true

    signal menuRequested(var message, point position)
    signal reactRequested(var message, string emoji)
    signal replyRequested(var message)
    signal quickReactRequested(var message)
    signal toggleSelectRequested(var message)
    signal profileRequested(string userId)
    // A tap on the list outside any bubble.
    signal dismissInputRequested()

    // Moves to the message with that seq when it is in the window and flashes it.
    function scrollToSeq(seq) {}
    // The MessageRecord with that seq in the window, or null.
    function findBySeq(seq) { return null }
    // Reads the window again (after a block, say).
    function reload() {}
}
