import QtQuick
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Moderation

// A user's profile sheet. Set the user (a user record, or null while only the id is known), the
// id and, from a conversation, its chat id; then open(). Each opening makes a fresh sheet, which
// asks the server for the user again.
Item {
    id: root
    property var user: null
    property string userId
    property string chatId
    // Set when the opener offers searching the chat's messages from the sheet.
    property bool offersSearch: false
    signal searchRequested()
    signal closed()

    width: 0
    height: 0

    function open() {
        const shown = sheetComponent.createObject(T.Overlay.overlay, {
            user: root.user, userId: root.userId, chatId: root.chatId,
            offersSearch: root.offersSearch })
        shown.searchRequested.connect(root.searchRequested)
        shown.reportRequested.connect(report.open)
        shown.closed.connect(function() {
            shown.destroy()
            root.closed()
        })
        shown.open()
        return shown
    }

    Component {
        id: sheetComponent
        ProfileSheetPopup {}
    }
    ReportSheet {
        id: report
        targetType: "user"
        targetUserId: root.userId
    }
}
