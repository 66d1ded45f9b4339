import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// What the user search found: a hint before there is a query, a spinner while it runs, its
// failure, nobody found, or one row per user in the server's order.
Item {
    id: results
    property var chat  // NewChatState
    // On the group tab a row chooses a member and shows whether it is chosen.
    property bool selecting: false
    // Room left under the last row for a floating button.
    property int bottomSpace: 0

    Text {
        objectName: "user_search_hint"
        visible: results.chat.searchStatus === "idle"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Введите username для поиска"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.message
        color: Theme.colors.onSurfaceVariant
    }
    Spinner {
        objectName: "user_search_loading"
        visible: results.chat.searchStatus === "loading"
        anchors.centerIn: parent
        size: 32
        stroke: 3
        color: Theme.colors.primary
    }
    Text {
        objectName: "user_search_error"
        visible: results.chat.searchStatus === "error"
        anchors.centerIn: parent
        text: "Ошибка поиска"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.message
        color: Theme.colors.onSurface
    }
    Text {
        objectName: "user_search_empty"
        visible: results.chat.searchStatus === "ready" && results.chat.users.length === 0
        anchors.centerIn: parent
        text: "Никого не нашлось"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.message
        color: Theme.colors.onSurface
    }
    ListView {
        id: list
        objectName: "user_search_results"
        visible: results.chat.searchStatus === "ready" && count > 0
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: results.chat.users
        footer: Item { width: 1; height: results.bottomSpace }
        delegate: UserRow {
            required property var modelData
            width: list.width
            user: modelData
            selecting: results.selecting
            selected: results.selecting && results.chat.selectedIds.indexOf(modelData.id) >= 0
            // While a creation runs a tap on the dialog tab does nothing; choosing members
            // goes on.
            enabled: results.selecting || !results.chat.busy
            onClicked: results.chat.chooseUser(modelData.id)
        }
    }
}
