import QtQuick
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Media
import Veltro.Chats

// One row of the chat list and of the search results: avatar, name, last line, time, read tick,
// unread count or pin mark. A click opens the chat; a secondary click or a long press offers the
// chat actions. The values come worked out from `ChatTileState` and are drawn by `ChatTileFace`
// as one picture: a list scrolls thousands of rows, and every item of a row costs on each move.
// Only the hover tint and a picture avatar (both under the face) and the pointer input are items
// of their own.
ChatTileFace {
    id: root
    objectName: "chat_tile"
    property var chat  // a ChatRecord
    property string currentUserId
    property bool selected: false
    readonly property bool hovered: input.containsMouse

    implicitHeight: 72
    implicitWidth: 360
    tileState: tileState
    colors: Theme.colors
    chatTheme: Theme.chat
    pictureShown: picture.item !== null && picture.item.status === Image.Ready

    Accessible.role: Accessible.ListItem
    Accessible.name: tileState.spokenText
    Accessible.selected: root.selected

    ChatTileState {
        id: tileState
        chat: root.chat
        currentUserId: root.currentUserId
        selected: root.selected
    }

    // Shown and hidden rather than painted into the face: while a list scrolls under a resting
    // pointer, the hovered row changes every few frames, and redrawing two faces each time would
    // cost more than the scrolling itself.
    Rectangle {
        z: -2
        anchors.fill: parent
        visible: root.hovered && !root.selected
        color: Theme.chat.hoverTint
    }

    // Under the face, which leaves its circle clear once it has loaded.
    Loader {
        id: picture
        z: -1
        x: 12
        y: 10
        width: 52
        height: 52
        active: !tileState.saved && tileState.avatarKey.length > 0
        sourceComponent: Image {
            objectName: "avatar_picture"
            source: address.roundPictureUrl
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            asynchronous: true
            // Decoded at the size it is shown and drawn pixel for pixel: unsmoothed, it is a plain
            // copy in the software renderer instead of a filtered draw.
            smooth: false

            MediaAddress {
                id: address
                attachmentId: tileState.avatarKey
            }
        }
    }

    MouseArea {
        id: input
        objectName: "chat_tile_input"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) root.showContextMenu(mouse.x, mouse.y)
            else tileState.open(root.Window.width)
        }
        onPressAndHold: (mouse) => {
            if (mouse.button === Qt.LeftButton) root.showActionSheet()
        }
    }

    // The menu at the pointer (a point of this row); it runs the chosen action once it closes.
    function showContextMenu(px, py) {
        const menu = createPopup("ChatContextMenu.qml")
        if (!menu) return
        const at = root.mapToItem(menu.parent, px, py)
        menu.popup(at.x, at.y)
    }

    function showActionSheet() {
        const sheet = createPopup("ChatActionSheet.qml")
        if (sheet) sheet.open()
    }

    // Made on demand, over the window, and gone once closed: the rows carry none of it.
    function createPopup(file) {
        const component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const popup = component.createObject(T.Overlay.overlay, { actions: tileState.actions })
        popup.chosen.connect(id => tileState.runAction(id))
        return popup
    }
}
