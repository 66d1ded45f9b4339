import QtQuick
import Veltro.Core

// A user's profile sheet. Set the user (a user record, or null while only the id is known), the
// id and, from a conversation, its chat id; then open().
// Stand-in: the sheet arrives with the people screens.
Item {
    id: sheet
    property var user: null
    property string userId
    property string chatId
    // Set when the opener offers searching the chat's messages from the sheet.
    property bool offersSearch: false
    signal searchRequested()
    signal closed()

    function open() { sheet.closed() }
}
