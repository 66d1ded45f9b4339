import QtQuick
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Media
import Veltro.Chats

// One row of the chat list and of the search results: avatar, name, last line, time, read tick,
// unread count or pin mark. A click opens the chat; a secondary click or a long press offers the
// chat actions. The values come worked out from `ChatTileState`; the row keeps few bindings, as
// the list scrolls thousands of them.
Item {
    id: root
    objectName: "chat_tile"
    property var chat  // a ChatRecord
    property string currentUserId
    property bool selected: false
    readonly property bool hovered: input.containsMouse

    implicitHeight: 72
    implicitWidth: 360

    Accessible.role: Accessible.ListItem
    Accessible.name: tileState.displayName
    Accessible.selected: root.selected

    ChatTileState {
        id: tileState
        chat: root.chat
        currentUserId: root.currentUserId
        selected: root.selected
    }

    Rectangle {
        objectName: "chat_tile_background"
        anchors.fill: parent
        visible: root.selected || root.hovered
        color: root.selected
               ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)
               : Theme.chat.hoverTint
    }

    Item {
        id: avatarBox
        x: 12
        y: 10
        width: 52
        height: 52

        UserAvatar {
            visible: !tileState.saved
            radiusPx: 26
            name: tileState.displayName
            seed: tileState.avatarSeed
            avatarKey: tileState.avatarKey
        }
        Rectangle {
            objectName: "saved_avatar"
            visible: tileState.saved
            anchors.fill: parent
            radius: 26
            color: Theme.colors.primary
            Icon {
                anchors.centerIn: parent
                name: parent.visible ? "bookmark" : ""
                size: 26
                color: Theme.colors.onPrimary
            }
        }
        Rectangle {
            objectName: "online_dot"
            visible: tileState.online
            x: 52 - 14
            y: 52 - 14
            width: 14
            height: 14
            radius: 7
            color: "#43A047"
            border.width: 2
            border.color: Theme.colors.surface
        }
    }

    Item {
        id: texts
        anchors.left: avatarBox.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        y: 14
        height: 44

        Icon {
            id: channelMarker
            objectName: "channel_marker"
            visible: tileState.channel
            name: visible ? "campaign" : ""
            size: 16
            y: 2
        }
        Text {
            id: title
            objectName: "tile_title"
            x: tileState.channel ? 20 : 0
            width: Math.min(implicitWidth, texts.width - x - (root.chat && root.chat.muted ? 19 : 0))
            height: 20
            verticalAlignment: Text.AlignVCenter
            text: tileState.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
        }
        Icon {
            objectName: "muted_marker"
            visible: root.chat ? root.chat.muted : false
            name: visible ? "notifications_off" : ""
            size: 15
            x: title.x + title.width + 4
            y: 2.5
        }

        // The last line: typing, else the draft, else the preview; `text` is all of it.
        Item {
            id: secondLine
            readonly property string kind: tileState.lineKind
            objectName: kind === "typing" ? "typing_indicator" : kind === "draft" ? "draft_label" : "chat_preview"
            readonly property string text: lead.text + body.text
            y: 24
            width: texts.width
            height: 20

            Text {
                id: lead
                width: Math.min(implicitWidth, secondLine.width * 0.6)
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: secondLine.kind === "typing" ? "" : secondLine.kind === "draft" ? "Черновик: " : tileState.senderPrefix
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: secondLine.kind === "draft" ? Theme.colors.error : Theme.colors.onSurface
            }
            Text {
                id: body
                x: lead.width
                width: secondLine.width - x
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                readonly property bool typing: secondLine.kind === "typing"
                text: typing ? tileState.typingText : secondLine.kind === "draft" ? tileState.draft : tileState.previewWord
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.italic: typing
                color: typing ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
        }
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 14
        width: Math.max(timeLine.width, badge.width)
        height: 44

        Row {
            id: timeLine
            anchors.right: parent.right
            visible: tileState.hasPreview
            spacing: 2
            height: 18
            Icon {
                objectName: tileState.tick === "read" ? "list_tick_read" : "list_tick_sent"
                visible: tileState.tick.length > 0
                name: tileState.tick === "read" ? "done_all" : visible ? "done" : ""
                size: 15
                anchors.verticalCenter: parent.verticalCenter
                color: tileState.tick === "read" ? Theme.chat.readTick : Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "tile_time"
                anchors.verticalCenter: parent.verticalCenter
                text: tileState.time
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Theme.colors.onSurfaceVariant
            }
        }

        // Below the time: the unread pill, else the pin mark, else 18 pixels of space.
        Item {
            id: badge
            anchors.right: parent.right
            y: timeLine.visible ? timeLine.height + 6 : 0
            readonly property int unread: root.chat ? root.chat.unreadCount : 0
            readonly property bool pinned: root.chat ? root.chat.pinned : false
            width: unread > 0 ? pill.width : pinned ? 16 : 0
            height: unread > 0 ? 20 : 18

            Rectangle {
                id: pill
                objectName: "unread_badge"
                visible: badge.unread > 0
                anchors.right: parent.right
                height: 20
                radius: 10
                width: Math.max(20, count.implicitWidth + 12)
                color: root.chat && root.chat.muted ? Theme.colors.onSurfaceVariant : Theme.colors.primary
                Text {
                    id: count
                    objectName: "unread_count"
                    anchors.centerIn: parent
                    text: pill.visible ? badge.unread : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.colors.onPrimary
                }
            }
            Icon {
                objectName: "pinned_marker"
                visible: badge.unread <= 0 && badge.pinned
                name: visible ? "push_pin" : ""
                size: 16
                anchors.right: parent.right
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
